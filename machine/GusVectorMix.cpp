#include "machine/GusVectorMix.h"

#if defined(__x86_64__)
#include <immintrin.h>

// GCC 12's AVX-512 intrinsics start from a deliberately undefined register, which its flow analysis
// reports as used uninitialised once they are inlined here.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#endif

#include "machine/GusVolume.h"

namespace virdanix::machine::gus {

#if defined(__x86_64__)
namespace {

constexpr uint32_t kFractionBits = 9;
constexpr int32_t kFractionMask = (1 << kFractionBits) - 1;

// Lanes hold consecutive frames. A frame's sample is the byte at its position and the next one,
// weighted by the fraction: here x (512 - f) + next x f, one multiply-add of 16-bit pairs. That times
// the pan gain fits in 32 bits (at most 2^16 x 2^15); that times the volume gain (below 2^24) is the
// 64-bit product the scalar loop adds.

// The volume gains of the lanes' frames while a ramp moves the volume: frame n has seen
// 1 + (n - countdown) / period steps once n reaches the countdown, none before.
__attribute__((target("avx2"))) __m256i RampGains8(const VoiceRun& run, uint32_t firstFrame) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i sinceStep = _mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(firstFrame)), lane),
                                             _mm256_set1_epi32(run.countdown));
  const __m256i stepped = _mm256_cmpgt_epi32(sinceStep, _mm256_set1_epi32(-1));
  const __m256i steps = _mm256_and_si256(
      stepped, _mm256_add_epi32(_mm256_sra_epi32(sinceStep, _mm_cvtsi32_si128(static_cast<int>(run.periodShift))),
                                _mm256_set1_epi32(1)));
  const __m256i volume = _mm256_and_si256(
      _mm256_add_epi32(_mm256_set1_epi32(run.volume), _mm256_mullo_epi32(steps, _mm256_set1_epi32(run.rampDelta))),
      _mm256_set1_epi32(0x0FFF));
  const __m256i gain = _mm256_sllv_epi32(
      _mm256_add_epi32(_mm256_and_si256(volume, _mm256_set1_epi32(0xFF)), _mm256_set1_epi32(256)),
      _mm256_srli_epi32(volume, 8));
  return _mm256_andnot_si256(_mm256_cmpeq_epi32(volume, _mm256_setzero_si256()), gain);
}

// The sixteen-lane mix keeps frame j of a round in lane 2j and frame 8 + j in lane 2j + 1: a 32 x 32-bit
// multiply of the even lanes then gives frames 0-7 as 64-bit products in order, and of the odd lanes
// frames 8-15, without widening the lanes first.
__attribute__((target("avx512f"))) __m512i FrameOfLane16() {
  return _mm512_setr_epi32(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
}

__attribute__((target("avx512f,avx512bw"))) __m512i RampGains16(const VoiceRun& run, uint32_t firstFrame) {
  const __m512i sinceStep = _mm512_sub_epi32(_mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(firstFrame)), FrameOfLane16()),
                                             _mm512_set1_epi32(run.countdown));
  const __mmask16 stepped = _mm512_cmpge_epi32_mask(sinceStep, _mm512_setzero_si512());
  const __m512i steps = _mm512_maskz_add_epi32(
      stepped, _mm512_sra_epi32(sinceStep, _mm_cvtsi32_si128(static_cast<int>(run.periodShift))), _mm512_set1_epi32(1));
  const __m512i volume = _mm512_and_si512(
      _mm512_add_epi32(_mm512_set1_epi32(run.volume), _mm512_mullo_epi32(steps, _mm512_set1_epi32(run.rampDelta))),
      _mm512_set1_epi32(0x0FFF));
  const __m512i gain = _mm512_sllv_epi32(
      _mm512_add_epi32(_mm512_and_si512(volume, _mm512_set1_epi32(0xFF)), _mm512_set1_epi32(256)),
      _mm512_srli_epi32(volume, 8));
  return _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(volume, volume), gain);
}

// out[0..3] += panned[0..3] x gain[0..3], all as 64-bit products.
__attribute__((target("avx2"))) void AddProducts4(int64_t* out, __m128i panned, __m128i gain) {
  const __m256i product = _mm256_mul_epi32(_mm256_cvtepi32_epi64(panned), _mm256_cvtepi32_epi64(gain));
  auto* at = reinterpret_cast<__m256i*>(out);
  _mm256_storeu_si256(at, _mm256_add_epi64(_mm256_loadu_si256(at), product));
}

// out[0..15] += the 64-bit values of `even` (frames 0-7) and `odd` (frames 8-15), for the frames of `lanes`:
// the products of the even and of the odd 32-bit lanes of a round.
__attribute__((target("avx512f"))) void AddLanePairs16(int64_t* out, __m512i even, __m512i odd, __mmask16 lanes) {
  const auto firstLanes = static_cast<__mmask8>(lanes);
  const auto secondLanes = static_cast<__mmask8>(lanes >> 8);
  _mm512_mask_storeu_epi64(out, firstLanes, _mm512_add_epi64(_mm512_maskz_loadu_epi64(firstLanes, out), even));
  _mm512_mask_storeu_epi64(out + 8, secondLanes,
                           _mm512_add_epi64(_mm512_maskz_loadu_epi64(secondLanes, out + 8), odd));
}

// out[0..15] += panned x gain for the frames of `lanes`, both in the lane order of FrameOfLane16.
__attribute__((target("avx512f"))) void AddProducts16(int64_t* out, __m512i panned, __m512i gain, __mmask16 lanes) {
  AddLanePairs16(out, _mm512_mul_epi32(panned, gain),
                 _mm512_mul_epi32(_mm512_shuffle_epi32(panned, _MM_PERM_DDBB), _mm512_shuffle_epi32(gain, _MM_PERM_DDBB)),
                 lanes);
}

// Eight frames a round, each lane's two bytes fetched by a gather: any step works.
__attribute__((target("avx2"))) size_t MixAvx2(const Dram& dram, const VoiceRun& run, int64_t* left,
                                               int64_t* right, size_t count) {
  constexpr size_t kLanes = 8;
  const size_t frames = count - count % kLanes;
  const uint32_t delta = run.backwards ? 0u - run.step : run.step;
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i laneDelta = _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int>(delta)));
  const __m256i fractionMask = _mm256_set1_epi32(kFractionMask);
  const __m256i addressMask = _mm256_set1_epi32(static_cast<int>(Dram::kMask));
  // Byte 0 of a lane (here) to byte 1, byte 1 (next) to byte 3: as 16-bit words shifted right by 8
  // they are the two signed samples.
  const __m256i pairShuffle = _mm256_setr_epi8(-128, 0, -128, 1, -128, 4, -128, 5, -128, 8, -128, 9, -128, 12, -128, 13,
                                               -128, 0, -128, 1, -128, 4, -128, 5, -128, 8, -128, 9, -128, 12, -128, 13);
  const __m256i panLeft = _mm256_set1_epi32(run.panLeft);
  const __m256i panRight = _mm256_set1_epi32(run.panRight);
  const auto* bytes = reinterpret_cast<const int*>(dram.Window(0));
  __m256i gain = _mm256_set1_epi32(static_cast<int>(VolumeGain(run.volume)));
  uint32_t position = run.position;
  for (size_t i = 0; i < frames; i += kLanes) {
    const __m256i positions = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(position)), laneDelta);
    const __m256i address = _mm256_and_si256(_mm256_srli_epi32(positions, kFractionBits), addressMask);
    const __m256i fraction = _mm256_and_si256(positions, fractionMask);
    const __m256i fetched = _mm256_i32gather_epi32(bytes, address, 1);
    const __m256i pair = _mm256_srai_epi16(_mm256_shuffle_epi8(fetched, pairShuffle), 8);
    const __m256i weights =
        _mm256_or_si256(_mm256_slli_epi32(fraction, 16), _mm256_sub_epi32(_mm256_set1_epi32(512), fraction));
    const __m256i sample = _mm256_madd_epi16(pair, weights);
    if (run.ramping) gain = RampGains8(run, static_cast<uint32_t>(i));
    const __m256i pannedLeft = _mm256_mullo_epi32(sample, panLeft);
    const __m256i pannedRight = _mm256_mullo_epi32(sample, panRight);
    const __m128i gainLow = _mm256_castsi256_si128(gain);
    const __m128i gainHigh = _mm256_extracti128_si256(gain, 1);
    AddProducts4(left + i, _mm256_castsi256_si128(pannedLeft), gainLow);
    AddProducts4(left + i + 4, _mm256_extracti128_si256(pannedLeft, 1), gainHigh);
    AddProducts4(right + i, _mm256_castsi256_si128(pannedRight), gainLow);
    AddProducts4(right + i + 4, _mm256_extracti128_si256(pannedRight, 1), gainHigh);
    position += static_cast<uint32_t>(kLanes) * delta;
  }
  return frames;
}

// Sixteen frames a round from one 64-byte load: the lanes' bytes lie within it while the lowest
// lane's fraction plus 15 steps stays below 63 samples, so the highest lane's next byte is in it too.
constexpr uint32_t kLargestWindowStep = (63 * 512 - 512) / 15;

// Without a ramp a run's gain (256 + m) << e is the same for every frame, and its product with the
// sample and the pan gain can be split as (sample << k) x ((pan x (256 + m)) << (e - k)), k = e - 7
// when e > 7, else 0: the first factor stays below 2^24 and the second below 2^31, so one 32 x 32-bit
// multiply gives the exact 64-bit product.
struct SplitGain {
  int32_t left = 0;
  int32_t right = 0;
  int sampleShift = 0;
};

SplitGain SplitConstantGain(const VoiceRun& run) {
  if (run.volume == 0) return {};
  const uint32_t exponent = VolumeExponent(run.volume);
  const uint32_t mantissa = VolumeMantissa(run.volume);
  const uint32_t sampleShift = exponent > 7 ? exponent - 7 : 0;
  const uint32_t factorShift = exponent - sampleShift;
  return {static_cast<int32_t>((static_cast<uint32_t>(run.panLeft) * mantissa) << factorShift),
          static_cast<int32_t>((static_cast<uint32_t>(run.panRight) * mantissa) << factorShift),
          static_cast<int>(sampleShift)};
}

// A run round a forward loop takes a second window, at the loop start: a lane at or past the loop end
// has gone round, and reads the same distance past the loop start from there (bit 6 of its index
// bytes picks that window). One pass round at most falls within a round, as 16 steps are shorter than
// the loop.
template <bool kLoops>
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) size_t MixAvx512(const Dram& dram, const VoiceRun& run,
                                                                        int64_t* left, int64_t* right,
                                                                        size_t count) {
  constexpr size_t kLanes = 16;
  const uint32_t delta = run.backwards ? 0u - run.step : run.step;
  const uint32_t span = (kLanes - 1) * run.step;
  const __m512i frame = FrameOfLane16();
  // Lanes measured from the lowest position of the round: the first frame's going forwards, the last
  // frame's going backwards.
  const __m512i fromLowest = run.backwards ? _mm512_sub_epi32(_mm512_set1_epi32(kLanes - 1), frame) : frame;
  const __m512i laneOffset = _mm512_mullo_epi32(fromLowest, _mm512_set1_epi32(static_cast<int>(run.step)));
  const __m512i fractionMask = _mm512_set1_epi32(kFractionMask);
  // A lane's offset (byte 0) to bytes 1 and 3 of its index, and the next byte's offset one more in
  // byte 3; its fraction (bytes 0-1) to bytes 2-3 of its weights.
  const __m512i offsetToIndex = _mm512_broadcast_i32x4(
      _mm_setr_epi8(-128, 0, -128, 0, -128, 4, -128, 4, -128, 8, -128, 8, -128, 12, -128, 12));
  const __m512i nextByte = _mm512_set1_epi32(0x01000000);
  const __m512i fractionToHigh = _mm512_broadcast_i32x4(
      _mm_setr_epi8(-128, -128, 0, 1, -128, -128, 4, 5, -128, -128, 8, 9, -128, -128, 12, 13));
  const SplitGain split = run.ramping ? SplitGain{} : SplitConstantGain(run);
  // The sample bytes land in the high bytes of 16-bit words, the low bytes zeroed: shifting right
  // by 8 - k leaves each byte times 2^k.
  const __m128i pairShift = _mm_cvtsi32_si128(8 - split.sampleShift);
  const __m512i factorLeft = _mm512_set1_epi32(split.left);
  const __m512i factorRight = _mm512_set1_epi32(split.right);
  const __m512i panLeft = _mm512_set1_epi32(run.panLeft);
  const __m512i panRight = _mm512_set1_epi32(run.panRight);
  const uint32_t loopBase = (run.loopEnd - run.loopLength) & ~static_cast<uint32_t>(kFractionMask);
  __m512i loopWindow = _mm512_setzero_si512();
  if constexpr (kLoops) loopWindow = _mm512_loadu_si512(dram.Window(loopBase >> kFractionBits));
  const __m512i otherWindow = _mm512_set1_epi32(0x40004000);
  uint32_t position = run.position;
  // The last round may be short: its lanes beyond the run are computed but not added.
  for (size_t i = 0; i < count; i += kLanes) {
    const size_t left16 = count - i;
    const auto lanes = static_cast<__mmask16>(left16 >= kLanes ? 0xFFFFu : (1u << left16) - 1u);
    const uint32_t lowest = run.backwards ? position - span : position;
    const uint32_t base = lowest & ~static_cast<uint32_t>(kFractionMask);
    const __m512i window = _mm512_loadu_si512(dram.Window(lowest >> kFractionBits));
    __m512i within = _mm512_add_epi32(laneOffset, _mm512_set1_epi32(static_cast<int>(lowest & kFractionMask)));
    // Only a round whose last lane reaches the loop end needs the second window.
    const bool passes = kLoops && lowest + span >= run.loopEnd;
    __mmask16 wrapped = 0;
    if (passes) {
      wrapped = _mm512_cmpge_epu32_mask(within, _mm512_set1_epi32(static_cast<int>(run.loopEnd - base)));
      within = _mm512_mask_sub_epi32(within, wrapped, within,
                                     _mm512_set1_epi32(static_cast<int>(run.loopLength + loopBase - base)));
    }
    const __m512i offset = _mm512_srli_epi32(within, kFractionBits);
    const __m512i fraction = _mm512_and_si512(within, fractionMask);
    __m512i index = _mm512_add_epi32(_mm512_shuffle_epi8(offset, offsetToIndex), nextByte);
    __m512i bytes;
    if (passes) {
      index = _mm512_mask_add_epi32(index, wrapped, index, otherWindow);
      bytes = _mm512_maskz_permutex2var_epi8(0xAAAAAAAAAAAAAAAAull, window, index, loopWindow);
    } else {
      bytes = _mm512_maskz_permutexvar_epi8(0xAAAAAAAAAAAAAAAAull, index, window);
    }
    const __m512i pair = _mm512_sra_epi16(bytes, pairShift);
    const __m512i weights = _mm512_or_si512(_mm512_shuffle_epi8(fraction, fractionToHigh),
                                            _mm512_sub_epi32(_mm512_set1_epi32(512), fraction));
    // x (512 - f) + next x f, times 2^k
    const __m512i sample = _mm512_madd_epi16(pair, weights);
    if (run.ramping) {
      const __m512i gain = RampGains16(run, static_cast<uint32_t>(i));
      AddProducts16(left + i, _mm512_mullo_epi32(sample, panLeft), gain, lanes);
      AddProducts16(right + i, _mm512_mullo_epi32(sample, panRight), gain, lanes);
    } else {
      const __m512i odd = _mm512_shuffle_epi32(sample, _MM_PERM_DDBB);
      AddLanePairs16(left + i, _mm512_mul_epi32(sample, factorLeft), _mm512_mul_epi32(odd, factorLeft), lanes);
      AddLanePairs16(right + i, _mm512_mul_epi32(sample, factorRight), _mm512_mul_epi32(odd, factorRight), lanes);
    }
    position += static_cast<uint32_t>(kLanes) * delta;
    if (kLoops && position >= run.loopEnd) position -= run.loopLength;
  }
  return count;
}

// Eight frames a round; the saturating narrowing is the clamp.
__attribute__((target("avx512f,avx512bw"))) size_t OutputAvx512(const int64_t* left, const int64_t* right,
                                                                 int64_t constantLeft, int64_t constantRight,
                                                                 int shift, int16_t* out, size_t count) {
  constexpr size_t kLanes = 8;
  const size_t frames = count - count % kLanes;
  const __m512i addLeft = _mm512_set1_epi64(constantLeft);
  const __m512i addRight = _mm512_set1_epi64(constantRight);
  const __m128i by = _mm_cvtsi32_si128(shift);
  for (size_t i = 0; i < frames; i += kLanes) {
    const __m128i l = _mm512_cvtsepi64_epi16(_mm512_sra_epi64(_mm512_add_epi64(_mm512_loadu_si512(left + i), addLeft), by));
    const __m128i r =
        _mm512_cvtsepi64_epi16(_mm512_sra_epi64(_mm512_add_epi64(_mm512_loadu_si512(right + i), addRight), by));
    auto* at = reinterpret_cast<__m128i*>(out + 2 * i);
    _mm_storeu_si128(at, _mm_unpacklo_epi16(l, r));
    _mm_storeu_si128(at + 1, _mm_unpackhi_epi16(l, r));
  }
  return frames;
}

}  // namespace
#endif

bool Supports(MixPath path) {
#if defined(__x86_64__)
  switch (path) {
    case MixPath::kScalar: return true;
    case MixPath::kAvx2: return __builtin_cpu_supports("avx2");
    case MixPath::kAvx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vbmi");
  }
  return false;
#else
  return path == MixPath::kScalar;
#endif
}

MixPath BestMixPath() {
  static const MixPath best = Supports(MixPath::kAvx512) ? MixPath::kAvx512
                              : Supports(MixPath::kAvx2) ? MixPath::kAvx2
                                                         : MixPath::kScalar;
  return best;
}

bool LoopsWithinRun(MixPath path, uint32_t step, uint32_t loopLength) {
#if defined(__x86_64__)
  return path == MixPath::kAvx512 && step <= kLargestWindowStep && 16 * step < loopLength;
#else
  (void)path, (void)step, (void)loopLength;
  return false;
#endif
}

size_t VectorMix(MixPath path, const Dram& dram, const VoiceRun& run, int64_t* left, int64_t* right, size_t count) {
#if defined(__x86_64__)
  switch (path) {
    case MixPath::kScalar: return 0;
    case MixPath::kAvx2: return MixAvx2(dram, run, left, right, count);
    case MixPath::kAvx512:
      // A step too large for the window: the gathers fetch any byte.
      if (run.step > kLargestWindowStep) return MixAvx2(dram, run, left, right, count);
      if (run.loopLength != 0) return MixAvx512<true>(dram, run, left, right, count);
      return MixAvx512<false>(dram, run, left, right, count);
  }
#else
  (void)path, (void)dram, (void)run, (void)left, (void)right, (void)count;
#endif
  return 0;
}

size_t VectorOutput(MixPath path, const int64_t* left, const int64_t* right, int64_t constantLeft,
                    int64_t constantRight, int shift, int16_t* out, size_t count) {
#if defined(__x86_64__)
  // Without 64-bit arithmetic shifts the scalar loop is as good.
  if (path == MixPath::kAvx512) return OutputAvx512(left, right, constantLeft, constantRight, shift, out, count);
#else
  (void)path, (void)left, (void)right, (void)constantLeft, (void)constantRight, (void)shift, (void)out, (void)count;
#endif
  return 0;
}

}  // namespace virdanix::machine::gus
