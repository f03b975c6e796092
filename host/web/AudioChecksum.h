#pragma once
// The CRC-32 of the sound a recorded run writes to audio.wav, without the file: the bytes of its
// data chunk (16-bit little-endian stereo), the card's silence before it first runs included at the
// file's rate, as the WAV writer counts it, so that the page's scripted mode can be held against a
// native recording.
#include <cstdint>

#include "machine/Time.h"
#include "machine/SilenceBeforeStart.h"
#include "machine/Timeline.h"

namespace virdanix::machine {
class GusCard;
}

namespace virdanix::host::web {

class AudioChecksum : public machine::SampleSink {
 public:
  explicit AudioChecksum(const machine::GusCard& card) : silenceBeforeStart_(card) {}

  void PutSamples(const machine::StereoSample* samples, size_t count) override;

  // The CRC of the data chunk and its length in samples, once the run is over.
  uint32_t Crc();
  uint64_t Samples();

 private:
  void Start();
  void Add(const machine::StereoSample* samples, size_t count);

  machine::SilenceBeforeStart silenceBeforeStart_;
  bool started_ = false;
  uint32_t crc_ = 0;
  uint64_t samples_ = 0;
};

}  // namespace virdanix::host::web
