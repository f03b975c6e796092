#pragma once
// Stereo sound brought from one rate to another with libsoxr, for every place where the card's output
// changes rate: the live device, a video's sound track, a rendered WAV file at a rate asked for.
#include <cstddef>

struct soxr;

namespace virdanix::host::sound {

class Resampler {
 public:
  enum class Samples { kInt16, kFloat32 };  // interleaved stereo frames of these
  enum class Quality { kHigh, kVeryHigh };

  // Throws std::runtime_error saying why libsoxr cannot make it. 16-bit output is not dithered: the
  // card's samples are 16-bit already, and silence should stay exactly silent.
  Resampler(double inputRate, double outputRate, Samples input, Samples output, Quality quality);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  struct Step {
    size_t used = 0;  // input frames taken
    size_t made = 0;  // output frames made
  };
  // Takes what it can of `inputFrames` frames at `input` and makes at most `outputFrames` at `output`;
  // with `input` null, gives out what it still holds. Throws std::runtime_error when libsoxr fails.
  Step Process(const void* input, size_t inputFrames, void* output, size_t outputFrames);

 private:
  soxr* soxr_ = nullptr;
};

}  // namespace virdanix::host::sound
