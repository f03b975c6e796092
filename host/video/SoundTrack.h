#pragma once
// The card's output as a video's sound: resampled to 48000 Hz with libsoxr, lined up with the
// pictures, faded out at the end, and exactly as long as the pictures.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/sound/Resampler.h"
#include "machine/Time.h"
#include "machine/SilenceBeforeStart.h"
#include "machine/Timeline.h"

namespace virdanix::machine {
class GusCard;
}

namespace virdanix::host::video {

inline constexpr int kSoundRate = 48000;

// Samples at kSoundRate from the start of the timeline to `dots` of the dot clock, rounded.
uint64_t SoundSamplesAtDots(uint64_t dots);

class SoundTrack : public machine::SampleSink {
 public:
  // Interleaved stereo samples in [-1, 1], in order.
  using Output = std::function<void(const float* samples, size_t frames)>;

  // The first `leadSamples` (what is heard before the first picture) are left out. As in the WAV file,
  // the rate is the card's when it first runs, and what is rendered before that is silence.
  SoundTrack(const machine::GusCard& card, uint64_t leadSamples, Output output);

  void PutSamples(const machine::StereoSample* samples, size_t count) override;

  // From sample `start` (counted after the lead) on, the sound falls to silence over `length` samples.
  void FadeOut(uint64_t start, uint64_t length);

  // Gives out what the resampler still holds, then silence up to `total` samples in all.
  void Finish(uint64_t total);

 private:
  void Start();
  void Resample(const int16_t* frames, size_t count);
  void Emit(const float* samples, size_t frames);
  void EmitSilence(uint64_t frames);

  const machine::GusCard& card_;
  uint64_t leadLeft_;
  Output output_;
  std::optional<sound::Resampler> resampler_;
  machine::SilenceBeforeStart silenceBeforeStart_;
  uint64_t emitted_ = 0;
  std::optional<uint64_t> fadeStart_;
  uint64_t fadeLength_ = 1;
  std::vector<float> resampled_;
};

}  // namespace virdanix::host::video
