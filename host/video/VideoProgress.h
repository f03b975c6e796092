#pragma once
// A progress line for a video on a terminal: frames done, of how many when that is known, and the
// speed against real time. It draws nothing when not enabled (stderr is not a terminal).
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>

namespace virdanix::host::video {

class VideoProgress {
 public:
  VideoProgress(std::ostream& out, bool enabled, std::optional<uint32_t> totalFrames);
  // Redraws the line now and then (a few times a second).
  void Update(uint64_t frames);
  // Clears the line.
  void Done();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& out_;
  bool enabled_;
  std::optional<uint32_t> total_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point next_ = start_;
};

}  // namespace virdanix::host::video
