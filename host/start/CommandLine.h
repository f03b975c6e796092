#pragma once
// The virdanix command line: a live show in a window, or a recorded run or a video in virtual time.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/setup/FrameList.h"
#include "host/setup/KeyScript.h"

namespace virdanix::host {

struct WindowSize {
  int width = 0;
  int height = 0;
};

struct Options {
  std::optional<std::filesystem::path> recordDir;  // a recorded run when given
  KeyScript keys;
  FrameList pngFrames;
  std::optional<uint32_t> until;
  std::optional<std::filesystem::path> cardTrace;
  std::optional<std::filesystem::path> dataDir;
  std::optional<WindowSize> window;
  bool plain = false;                   // the end screen without colours (--plain, or not to a terminal)
  bool vsync = true;                    // frames shown at the display's vertical blank
  std::optional<int> refresh;           // the fullscreen display mode's refresh rate asked for, in Hz
  bool verbose = false;                 // say how the frames are shown
  std::optional<std::filesystem::path> video;  // a video of a run in virtual time when given
  std::optional<WindowSize> videoSize;
  bool videoLossless = false;
  std::optional<std::filesystem::path> shotsDir;  // where the window's screenshots go
  bool force = false;                   // a video, card trace or record folder may replace an earlier one
  bool inspector = false;               // the machine's state beside the picture, or in inspector.tsv
};

struct CommandLine {
  Options options;
  // Set when the process should end now: 0 after --help or --version, 2 for a bad command line.
  std::optional<int> exitCode;
};

// Help and version go to `out`; a bad command line gets one clear message on `err`.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace virdanix::host
