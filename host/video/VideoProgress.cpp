#include "host/video/VideoProgress.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "host/output/ProgressBar.h"
#include "machine/Time.h"
#include "machine/Vga.h"

namespace virdanix::host::video {
namespace {

constexpr double kFramesPerSecond = static_cast<double>(machine::kDotHz) / machine::Vga::kDotsPerFrame;

}  // namespace

VideoProgress::VideoProgress(std::ostream& out, bool enabled, std::optional<uint32_t> totalFrames)
    : out_(out), enabled_(enabled), total_(totalFrames) {}

void VideoProgress::Update(uint64_t frames) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now < next_) return;
  next_ = now + std::chrono::milliseconds(250);
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double speed = seconds > 0 ? static_cast<double>(frames) / seconds : 0.0;
  std::string line = "\rvirdanix: ";
  if (total_) line += ProgressBar(static_cast<double>(frames) / std::max(*total_, 1u), 30) + " ";
  char text[160];
  if (total_) {
    std::snprintf(text, sizeof text, "frame %llu of %u, %.0f frames/s (%.2fx real time)",
                  static_cast<unsigned long long>(frames), *total_, speed, speed / kFramesPerSecond);
  } else {
    std::snprintf(text, sizeof text, "frame %llu (%.1f s of video), %.0f frames/s (%.2fx real time)",
                  static_cast<unsigned long long>(frames), static_cast<double>(frames) / kFramesPerSecond, speed,
                  speed / kFramesPerSecond);
  }
  out_ << line << text << "\x1b[K" << std::flush;
}

void VideoProgress::Done() {
  if (enabled_) out_ << "\r\x1b[K" << std::flush;
}

}  // namespace virdanix::host::video
