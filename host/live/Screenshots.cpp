#include "host/live/Screenshots.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "host/inspect/PanelImage.h"
#include "host/inspect/PanelLayout.h"
#include "host/output/PngWriter.h"
#include "host/process/EchoedText.h"
#include "machine/Vga.h"
#include "platform/Files.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::live {

using machine::Vga;

bool IsScreenshotKey(const SDL_KeyboardEvent& key) {
  return key.keysym.sym == SDLK_F12 || key.keysym.sym == SDLK_PRINTSCREEN;
}

Screenshots::Screenshots(std::filesystem::path dir, std::ostream& report) : dir_(std::move(dir)), report_(report) {}

// The first free number, so that an earlier session's screenshots are kept. An empty file holds the
// name from the moment it is found free until the picture replaces it, so that another window saving
// into the same folder at the same moment takes another number instead of replacing this picture.
std::filesystem::path Screenshots::NextFile() {
  for (;; ++next_) {
    char name[32];
    std::snprintf(name, sizeof name, "virdanix-%04u.png", next_);
    const std::filesystem::path file = dir_ / name;
    const int held = platform::CreateNewFile(file);
    if (held >= 0) ::close(held);
    // Any other failure (a folder that cannot be written) is the picture's to report.
    if (held >= 0 || errno != EEXIST) return file;
  }
}

namespace {

// The panel at one pixel per dot, as an RGB picture.
void WritePanelPng(const std::filesystem::path& file, const inspect::Snapshot& snapshot) {
  inspect::PanelLayout layout;
  inspect::LayOut(snapshot, layout);
  inspect::PanelImage image(1, inspect::kPanelRows * inspect::PanelImage::kGlyphHeight);
  image.Draw(layout);
  std::vector<uint8_t> rgb;
  rgb.reserve(image.Pixels().size() * 3);
  for (const uint32_t pixel : image.Pixels()) {
    for (const int shift : {16, 8, 0}) rgb.push_back(static_cast<uint8_t>(pixel >> shift));
  }
  output::WriteRgbPng(file, static_cast<unsigned>(image.Width()), static_cast<unsigned>(image.Height()), rgb);
}

}  // namespace

void Screenshots::Take(const RetraceScreen& frame, bool panel) {
  if (frame.number == 0) return;  // nothing shown yet
  std::error_code error;
  std::filesystem::create_directories(dir_, error);
  const std::filesystem::path file = NextFile();
  try {
    if (frame.text) {
      output::WriteRgbPng(file, Vga::kTextPixelWidth, Vga::kTextPixelHeight, frame.pixels);
    } else {
      output::WriteIndexedPng(file, Vga::kIndexedWidth, Vga::kIndexedHeight, frame.pixels, output::WidenDac(frame.dac));
    }
    ++next_;
    report_ << "virdanix: saved the screen as " << process::EscapedText(platform::Utf8Text(file));
    if (panel && frame.snapshot) {
      std::filesystem::path panelFile = file;
      panelFile.replace_filename(file.stem() += "-inspector.png");
      WritePanelPng(panelFile, *frame.snapshot);
      report_ << " and the inspector as " << process::EscapedText(platform::Utf8Text(panelFile));
    }
    report_ << "\n" << std::flush;
  } catch (const std::runtime_error& e) {
    if (std::filesystem::is_regular_file(file, error) && std::filesystem::file_size(file, error) == 0) {
      std::filesystem::remove(file, error);  // the empty file that held the name
    }
    report_ << "virdanix: cannot save the screen: " << process::EscapedText(e.what()) << "\n" << std::flush;
  }
}

}  // namespace virdanix::host::live
