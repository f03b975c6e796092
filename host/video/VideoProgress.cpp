/*
 * Builds the progress line's text and redraws it on a terminal. ExpectedPictures estimates the
 * video's length from the key script, and ProgressText formats the count, the speed and the time
 * left. VideoProgress limits redraws to one every 250 ms and averages the speed over the whole
 * run.
 */
#include "host/video/VideoProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "host/output/LineInPlace.h"
#include "host/output/ProgressBar.h"
#include "machine/Time.h"
#include "machine/Vga.h"

namespace virdanix::host::video {
namespace {

// Pictures a second of the video, used to turn rendering speed into a real-time ratio.
constexpr double kFramesPerSecond = static_cast<double>(machine::kDotHz) / machine::Vga::kDotsPerFrame;

std::string Duration(double seconds) {
  // Rounded up and never negative: 125.2 s shows as "2 min 06 s".
  const auto whole = static_cast<long long>(std::ceil(std::max(0.0, seconds)));
  char text[32];
  if (whole < 60) {
    std::snprintf(text, sizeof text, "%lld s", whole);
  } else {
    std::snprintf(text, sizeof text, "%lld min %02lld s", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

std::optional<uint64_t> ExpectedPictures(const std::vector<keys::KeyEvent>& keys, std::optional<uint32_t> until,
                                         uint32_t endScreenFrames) {
  // Only key presses count; releases after the last press are skipped.
  const auto lastPress =
      std::find_if(keys.rbegin(), keys.rend(), [](const keys::KeyEvent& event) { return event.down; });
  // An Escape on or after --until's frame leaves --until as the length.
  if (lastPress != keys.rend() && lastPress->key == keys::kEscape && (!until || lastPress->frame < *until)) {
    // An Escape pressed at frame 700 with 140 end-screen frames gives 840.
    return uint64_t{lastPress->frame} + endScreenFrames;
  }
  if (until) return *until;
  return std::nullopt;
}

std::string ProgressText(uint64_t frames, std::optional<uint64_t> total, double framesPerSecond) {
  std::string line;
  char text[160];
  const double realTime = framesPerSecond / kFramesPerSecond;
  if (total) {
    // The end of the show comes a few frames after Escape, so the count can pass the estimate.
    const uint64_t expected = std::max(*total, frames);
    // Taking the larger of the total and 1 keeps a total of 0 from dividing by zero.
    line = output::ProgressBar(static_cast<double>(frames) / static_cast<double>(std::max<uint64_t>(expected, 1)), 30) + " ";
    std::snprintf(text, sizeof text, "frame %llu of %llu, %.0f frames/s (%.2fx real time), ",
                  static_cast<unsigned long long>(frames), static_cast<unsigned long long>(expected), framesPerSecond,
                  realTime);
    line += text;
    // Time left uses the average speed: 700 frames to go at 140 frames/s gives "5 s left".
    line += framesPerSecond > 0 ? Duration(static_cast<double>(expected - frames) / framesPerSecond) + " left"
                                : "time left not known yet";
  } else {
    std::snprintf(text, sizeof text, "frame %llu (%.1f s of video), %.0f frames/s (%.2fx real time)",
                  static_cast<unsigned long long>(frames), static_cast<double>(frames) / kFramesPerSecond,
                  framesPerSecond, realTime);
    line = text;
  }
  return line;
}

VideoProgress::VideoProgress(std::ostream& out, bool enabled, std::optional<uint64_t> totalFrames)
    : out_(out), enabled_(enabled), total_(totalFrames) {}

void VideoProgress::Update(uint64_t frames) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // The first call always draws, since next_ starts at start_.
  if (now < next_) return;
  next_ = now + std::chrono::milliseconds(250);
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double speed = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
  out_ << line_.Next("virdanix: " + ProgressText(frames, total_, speed)) << std::flush;
}

void VideoProgress::Done() {
  if (enabled_) out_ << line_.Clear() << std::flush;
}

}  // namespace virdanix::host::video
