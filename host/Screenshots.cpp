#include "host/Screenshots.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "host/OutputFile.h"
#include "host/Png.h"
#include "machine/Vga.h"

namespace virdanix::host {

using machine::Vga;

bool IsScreenshotKey(const SDL_KeyboardEvent& key) {
  return key.keysym.sym == SDLK_F12 || key.keysym.sym == SDLK_PRINTSCREEN;
}

Screenshots::Screenshots(std::filesystem::path dir, std::ostream& report) : dir_(std::move(dir)), report_(report) {}

// The first free number, so that an earlier session's screenshots are kept.
std::filesystem::path Screenshots::NextFile() {
  for (;; ++next_) {
    char name[32];
    std::snprintf(name, sizeof name, "virdanix-%04u.png", next_);
    std::error_code error;
    const std::filesystem::path file = dir_ / name;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error))) return file;
  }
}

void Screenshots::Take(const Vga& vga, uint64_t frame) {
  std::error_code error;
  std::filesystem::create_directories(dir_, error);
  const std::filesystem::path file = NextFile();
  try {
    OutputFile output(file);
    if (vga.IsTextMode()) {
      std::vector<uint8_t> rgb(size_t{Vga::kTextPixelWidth} * Vga::kTextPixelHeight * 3);
      vga.RenderTextRgb(rgb, frame);
      WriteRgbPng(output.WritePath(), Vga::kTextPixelWidth, Vga::kTextPixelHeight, rgb);
    } else {
      std::vector<uint8_t> indices(size_t{Vga::kIndexedWidth} * Vga::kIndexedHeight);
      vga.RenderIndexed(indices);
      WriteIndexedPng(output.WritePath(), Vga::kIndexedWidth, Vga::kIndexedHeight, indices, WidenDac(vga.Dac()));
    }
    output.Commit();
    ++next_;
    report_ << "virdanix: saved the screen as " << file.string() << "\n" << std::flush;
  } catch (const std::runtime_error& e) {
    report_ << "virdanix: cannot save the screen: " << e.what() << "\n" << std::flush;
  }
}

}  // namespace virdanix::host
