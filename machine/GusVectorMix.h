#pragma once
// The inner loop of a voice's mix with vector instructions: the same integer sums as the scalar loop in
// GusVoice, which stays the reference and the fallback. The path is picked once by what the processor
// has.
#include <cstddef>
#include <cstdint>

#include "machine/GusDram.h"

namespace virdanix::machine::gus {

enum class MixPath : uint8_t { kScalar, kAvx2, kAvx512 };

// The fastest path this processor runs.
MixPath BestMixPath();
// Whether this processor runs `path`.
bool Supports(MixPath path);

// A voice's run of frames in which no end and no ramp bound is reached.
struct VoiceRun {
  uint32_t position = 0;  // in 1/512 samples
  uint32_t step = 0;      // 0 for a voice that stands
  bool backwards = false;
  int32_t panLeft = 0;
  int32_t panRight = 0;
  uint16_t volume = 0;  // 12 bits, at the run's first frame
  // The ramp, when it runs: the volume moves by rampDelta (mod 2^16) after `countdown` frames and then
  // every 2^periodShift frames.
  bool ramping = false;
  uint16_t countdown = 1;
  uint16_t rampDelta = 0;
  unsigned periodShift = 0;
  // A forward loop the run goes round, where LoopsWithinRun allows it (loopLength 0: none): a position
  // that reaches loopEnd goes on loopLength before it, as the voice does at each pass.
  uint32_t loopEnd = 0;
  uint32_t loopLength = 0;
};

// Whether `path` takes a voice round a forward loop of `loopLength` at `step` within one run, so that
// its runs end with the batch, not at every pass through the loop end.
bool LoopsWithinRun(MixPath path, uint32_t step, uint32_t loopLength);

// Adds the first frames of the run to left[] and right[] with `path`: all `count` with AVX-512, as many
// as its width divides of them with AVX2 (which also takes AVX-512's steps too large for its window);
// returns how many. The caller moves the voice on by them and
// mixes the rest.
size_t VectorMix(MixPath path, const Dram& dram, const VoiceRun& run, int64_t* left, int64_t* right, size_t count);

// The first output samples of a batch, left and right in turn: each side's sum plus its constant,
// shifted down by `shift` and clamped to 16 bits. Returns how many frames `path` did; the caller does
// the rest.
size_t VectorOutput(MixPath path, const int64_t* left, const int64_t* right, int64_t constantLeft,
                    int64_t constantRight, int shift, int16_t* out, size_t count);

}  // namespace virdanix::machine::gus
