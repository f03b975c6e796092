/*
 * Folds the run's stereo samples into a CRC-32 of their 16-bit little-endian bytes. While
 * silenceBeforeStart_.Count accepts them, samples are held back. The first batch it refuses, or
 * the first call of Crc or Samples, starts the checksum.
 */
#include "host/web/AudioChecksum.h"

#include <algorithm>
#include <array>
#include <span>

#include "host/web/Crc32.h"

namespace virdanix::host::web {

void AudioChecksum::PutSamples(const machine::StereoSample* samples, size_t count) {
  if (!started_) {
    if (silenceBeforeStart_.Count(count)) return;
    Start();
  }
  Add(samples, count);
}

void AudioChecksum::Start() {
  started_ = true;
  // The held-back silence is added before the batch that started it, keeping the order of the data
  // chunk.
  silenceBeforeStart_.PutCardSamples([this](const machine::StereoSample* quiet, size_t count) { Add(quiet, count); });
}

void AudioChecksum::Add(const machine::StereoSample* samples, size_t count) {
  std::array<uint8_t, 4 * 256> bytes;
  for (size_t done = 0; done < count;) {
    // Batches of at most 256 samples fill the 1024-byte buffer; 600 samples go as 256, 256 and 88.
    const size_t batch = std::min<size_t>(count - done, 256);
    for (size_t i = 0; i < batch; ++i) {
      const machine::StereoSample& sample = samples[done + i];
      // Low byte first: a left value of 0x1234 gives 34 then 12.
      bytes[i * 4 + 0] = static_cast<uint8_t>(sample.left & 0xFF);
      bytes[i * 4 + 1] = static_cast<uint8_t>((sample.left >> 8) & 0xFF);
      bytes[i * 4 + 2] = static_cast<uint8_t>(sample.right & 0xFF);
      bytes[i * 4 + 3] = static_cast<uint8_t>((sample.right >> 8) & 0xFF);
    }
    crc_ = Crc32Update(crc_, std::span(bytes).first(batch * 4));
    done += batch;
  }
  samples_ += count;
}

uint32_t AudioChecksum::Crc() {
  // A run that never left its silence still has that silence counted.
  if (!started_) Start();
  return crc_;
}

uint64_t AudioChecksum::Samples() {
  if (!started_) Start();
  return samples_;
}

}  // namespace virdanix::host::web
