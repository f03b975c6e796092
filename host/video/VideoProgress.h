#pragma once
// A progress line for a video on a terminal: frames done and the speed against real time, and where
// the video's length is known, a bar and the time left. It draws nothing when not enabled (stderr is
// not a terminal).
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "host/keys/KeyScript.h"
#include "host/output/LineInPlace.h"

namespace virdanix::host::video {

// How many pictures a video will hold, where the run says so: up to --until, or to the end screen after
// a script whose last key is Escape (which ends the show when pressed).
std::optional<uint64_t> ExpectedPictures(const std::vector<keys::KeyEvent>& keys, std::optional<uint32_t> until,
                                         uint32_t endScreenFrames);

// The line for `frames` done of `total` (when known) at `framesPerSecond`, without the bar's redraw codes.
std::string ProgressText(uint64_t frames, std::optional<uint64_t> total, double framesPerSecond);

class VideoProgress {
 public:
  VideoProgress(std::ostream& out, bool enabled, std::optional<uint64_t> totalFrames);
  // Redraws the line now and then (a few times a second).
  void Update(uint64_t frames);
  // Clears the line.
  void Done();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& out_;
  bool enabled_;
  std::optional<uint64_t> total_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point next_ = start_;
  output::LineInPlace line_;
};

}  // namespace virdanix::host::video
