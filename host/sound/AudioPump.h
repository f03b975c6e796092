#pragma once
// The card's output brought to a sound device's rate: it advances the machine's timeline by the card
// samples a device buffer needs and resamples them with libsoxr. No SDL here, so tests can drive it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/sound/Resampler.h"
#include "machine/Timeline.h"

namespace virdanix::machine {
class Pc;
}

namespace virdanix::host::sound {

class AudioPump : public machine::SampleSink {
 public:
  // Becomes the timeline's sink until destroyed.
  AudioPump(machine::Pc& pc, double outputRate);
  ~AudioPump() override;
  AudioPump(const AudioPump&) = delete;
  AudioPump& operator=(const AudioPump&) = delete;

  // Fills `out` with `samples` interleaved stereo samples at the output rate. Call it without holding the
  // CPU lock: the timeline takes it while it runs, and the resampler is made anew, outside it, when the
  // card's rate changes (dropping the few milliseconds the old one still held). Nothing else allocates.
  void Fill(int16_t* out, size_t samples);

  // Output samples that had to be filled with silence because the resampler gave too little.
  uint64_t SilentSamples() const { return silentSamples_; }

  void PutSamples(const machine::StereoSample* samples, size_t count) override;

 private:
  static constexpr size_t kInputSamples = 4096;
  bool MakeResampler(unsigned voices);
  void Collect(size_t wanted);

  machine::Pc& pc_;
  double outputRate_;
  std::optional<Resampler> resampler_;
  unsigned voices_ = 0;        // the card's active voices the resampler was made for
  unsigned newVoices_ = 0;     // the count at rateChangeAt_, when it changed
  size_t rateChangeAt_ = 0;    // input samples collected at the old rate
  bool rateChanged_ = false;
  std::vector<int16_t> input_;  // card samples, interleaved
  size_t inputSamples_ = 0;
  size_t inputRead_ = 0;
  uint64_t silentSamples_ = 0;
};

}  // namespace virdanix::host::sound
