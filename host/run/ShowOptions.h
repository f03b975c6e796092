#pragma once
// What a run of the show is asked to do: a live show in a window, or a recorded run or a video in
// virtual time. Plain values, so that the runs take them without the command line that fills them.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "host/keys/KeyScript.h"
#include "host/run/FrameList.h"
#include "host/scaling/Scaling.h"

namespace virdanix::host::run {

struct ShowOptions {
  std::optional<std::filesystem::path> recordDir;  // a recorded run when given
  keys::KeyScript keys;
  FrameList pngFrames;
  std::optional<uint32_t> until;
  std::optional<std::filesystem::path> cardTrace;
  std::optional<std::filesystem::path> dataDir;
  std::optional<scaling::Size> window;
  bool plain = false;                   // the end screen without colours (--plain, or not to a terminal)
  bool vsync = true;                    // frames shown at the display's vertical blank
  std::optional<int> refresh;           // the fullscreen display mode's refresh rate asked for, in Hz
  bool verbose = false;                 // say how the frames are shown
  std::optional<std::filesystem::path> video;  // a video of a run in virtual time when given
  std::optional<scaling::Size> videoSize;
  bool videoLossless = false;
  std::optional<std::filesystem::path> shotsDir;  // where the window's screenshots go
  bool force = false;                   // a video, card trace or record folder may replace an earlier one
  bool inspector = false;               // the machine's state beside the picture, or in inspector.tsv
};

}  // namespace virdanix::host::run
