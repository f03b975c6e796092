#include "host/web/AudioChecksum.h"

#include <algorithm>
#include <array>
#include <span>

#include "host/web/Crc32.h"

namespace virdanix::host::web {

void AudioChecksum::PutFrames(const machine::StereoFrame* frames, size_t count) {
  if (!started_) {
    if (silenceBeforeStart_.Count(count)) return;
    Start();
  }
  Add(frames, count);
}

void AudioChecksum::Start() {
  started_ = true;
  silenceBeforeStart_.PutCardFrames([this](const machine::StereoFrame* quiet, size_t count) { Add(quiet, count); });
}

void AudioChecksum::Add(const machine::StereoFrame* frames, size_t count) {
  std::array<uint8_t, 4 * 256> bytes;
  for (size_t done = 0; done < count;) {
    const size_t batch = std::min<size_t>(count - done, 256);
    for (size_t i = 0; i < batch; ++i) {
      const machine::StereoFrame& frame = frames[done + i];
      bytes[i * 4 + 0] = static_cast<uint8_t>(frame.left & 0xFF);
      bytes[i * 4 + 1] = static_cast<uint8_t>((frame.left >> 8) & 0xFF);
      bytes[i * 4 + 2] = static_cast<uint8_t>(frame.right & 0xFF);
      bytes[i * 4 + 3] = static_cast<uint8_t>((frame.right >> 8) & 0xFF);
    }
    crc_ = Crc32Update(crc_, std::span(bytes).first(batch * 4));
    done += batch;
  }
  frames_ += count;
}

uint32_t AudioChecksum::Crc() {
  if (!started_) Start();
  return crc_;
}

uint64_t AudioChecksum::Frames() {
  if (!started_) Start();
  return frames_;
}

}  // namespace virdanix::host::web
