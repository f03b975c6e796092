#include "host/live/Screenshots.h"

#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "host/output/PngWriter.h"
#include "host/process/EchoedText.h"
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

void Screenshots::Take(const Frame& frame) {
  if (frame.number == 0) return;  // nothing shown yet
  std::error_code error;
  std::filesystem::create_directories(dir_, error);
  const std::filesystem::path file = NextFile();
  try {
    if (frame.text) {
      WriteRgbPng(file, Vga::kTextPixelWidth, Vga::kTextPixelHeight, frame.pixels);
    } else {
      WriteIndexedPng(file, Vga::kIndexedWidth, Vga::kIndexedHeight, frame.pixels, WidenDac(frame.dac));
    }
    ++next_;
    report_ << "virdanix: saved the screen as " << EscapedText(file.string()) << "\n" << std::flush;
  } catch (const std::runtime_error& e) {
    report_ << "virdanix: cannot save the screen: " << EscapedText(e.what()) << "\n" << std::flush;
  }
}

}  // namespace virdanix::host
