#include "machine/GusVoice.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "machine/GusVolume.h"

namespace virdanix::machine::gus {

namespace {
constexpr uint32_t kFractionBits = 9;
constexpr uint32_t kAddressMask = (Dram::kSize << kFractionBits) - 1;  // 20 address + 9 fraction bits
constexpr uint32_t kStartEndLowMask = 0xFFE0;  // start and end keep 4 of the 9 fraction bits
// Ramp rate bits 6 and 7: the ramp steps once every 1, 8, 64 or 512 output frames.
constexpr std::array<uint16_t, 4> kRampPeriod = {1, 8, 64, 512};

constexpr uint32_t WithHigh(uint32_t address, uint16_t high) {
  return ((static_cast<uint32_t>(high) << 16) | (address & 0xFFFFu)) & kAddressMask;
}
constexpr uint32_t WithLow(uint32_t address, uint16_t low) { return (address & ~0xFFFFu) | low; }
}  // namespace

GusVoice::GusVoice() { UpdateGains(); }

void GusVoice::Write(uint8_t index, uint16_t value) {
  parkedGeneration_ = kNoParkedSums;
  const auto byte = static_cast<uint8_t>(value);
  switch (index) {
    case kVoiceControl: control_ = byte; break;
    case kFrequency: frequency_ = value; break;
    case kStartHigh: start_ = WithHigh(start_, value); break;
    case kStartLow: start_ = WithLow(start_, static_cast<uint16_t>(value & kStartEndLowMask)); break;
    case kEndHigh: end_ = WithHigh(end_, value); break;
    case kEndLow: end_ = WithLow(end_, static_cast<uint16_t>(value & kStartEndLowMask)); break;
    case kRampRate: rampRate_ = byte; break;
    case kRampStart: rampStart_ = byte; break;
    case kRampEnd: rampEnd_ = byte; break;
    case kVolume:
      volume_ = static_cast<uint16_t>(value >> 4);
      UpdateGains();
      break;
    case kPositionHigh: position_ = WithHigh(position_, value); break;
    case kPositionLow: position_ = WithLow(position_, value); break;
    case kPan:
      pan_ = static_cast<uint8_t>(byte & 0x0F);
      UpdateGains();
      break;
    case kRampControl:
      rampControl_ = byte;
      rampCountdown_ = kRampPeriod[rampRate_ >> 6];
      break;
    default: break;
  }
}

uint16_t GusVoice::Read(uint8_t index) const {
  switch (index) {
    case kVoiceControl: return control_;
    case kFrequency: return frequency_;
    case kStartHigh: return static_cast<uint16_t>(start_ >> 16);
    case kStartLow: return static_cast<uint16_t>(start_);
    case kEndHigh: return static_cast<uint16_t>(end_ >> 16);
    case kEndLow: return static_cast<uint16_t>(end_);
    case kRampRate: return rampRate_;
    case kRampStart: return rampStart_;
    case kRampEnd: return rampEnd_;
    case kVolume: return static_cast<uint16_t>(volume_ << 4);
    case kPositionHigh: return static_cast<uint16_t>(position_ >> 16);
    case kPositionLow: return static_cast<uint16_t>(position_);
    case kPan: return pan_;
    case kRampControl: return rampControl_;
    default: return 0;
  }
}

void GusVoice::Halt() {
  parkedGeneration_ = kNoParkedSums;
  control_ |= kStopped | kStop;
  rampControl_ |= kStopped | kStop;
}

// The byte at the position and the one after it, interpolated by the position's fraction: a sample
// scaled by 2^9.
int32_t GusVoice::Sample(const Dram& dram) const {
  const uint32_t address = position_ >> kFractionBits;
  const auto fraction = static_cast<int32_t>(position_ & ((1u << kFractionBits) - 1));
  const int32_t here = dram.Signed(address);
  const int32_t next = dram.Signed(address + 1);
  return here * (1 << kFractionBits) + (next - here) * fraction;
}

void GusVoice::Park(const Dram& dram) {
  const int64_t sample = Sample(dram);
  parked_ = {sample * gainLeft_, sample * gainRight_};
  parkedGeneration_ = dram.Generation();
}

void GusVoice::MixMoving(const Dram& dram, MixColumns sums, size_t count, MixPath path) {
  parkedGeneration_ = kNoParkedSums;
  size_t i = 0;
  while (i < count) {
    // Runs of frames in which no end and no ramp bound is reached, each followed by one frame that
    // reaches one (or the end of the batch). A path that goes round a forward loop within a run takes
    // the loop end in its stride.
    const bool loops = LoopsWithin(path);
    size_t run = count - i;
    if (Moving() && !loops) run = PlainSteps(run);
    if (Ramping()) run = PlainRampFrames(run);
    if (run > 0) {
      const MixColumns from{sums.left + i, sums.right + i};
      if (Ramping()) {
        MixRun<true>(dram, from, run, path, loops);
      } else if (gainLeft_ != 0 || gainRight_ != 0) {
        MixRun<false>(dram, from, run, path, loops);
      } else {
        MoveOn(run, loops);  // silent and no ramp to change that: nothing to hear
      }
      i += run;
      if (i == count) break;
    }
    const int64_t sample = Sample(dram);
    sums.left[i] += sample * gainLeft_;
    sums.right[i] += sample * gainRight_;
    if (Moving()) Step();
    if (Ramping() && --rampCountdown_ == 0) StepRamp();
    ++i;
  }
}

// A voice that goes forwards round a loop it is in, at a step `path` takes round it within a run.
bool GusVoice::LoopsWithin(MixPath path) const {
  if (!Moving() || (control_ & (kLoop | kBidirectional | kBackwards)) != kLoop) return false;
  if (end_ <= start_ || position_ < start_ || position_ >= end_) return false;
  return LoopsWithinRun(path, frequency_ >> 1, end_ - start_);
}

// The voice moved on by a run's `frames` steps, in which no end is reached, or which go round the
// loop (`loops`): each pass through its end goes on from its start by the overshoot, as PassEnd has
// it for a step shorter than the loop.
void GusVoice::MoveOn(size_t frames, bool loops) {
  const uint32_t steps = static_cast<uint32_t>(frames) * (Moving() ? frequency_ >> 1 : 0u);
  if (loops) {
    position_ = start_ + (position_ - start_ + steps) % (end_ - start_);
  } else {
    position_ = (control_ & kBackwards) == 0 ? position_ + steps : position_ - steps;
  }
}

// How many of the next `limit` steps the voice takes before one reaches an end. The usual answer, all
// of them, is found without a division.
size_t GusVoice::PlainSteps(size_t limit) const {
  const uint64_t step = frequency_ >> 1;
  const bool forward = (control_ & kBackwards) == 0;
  if (forward ? position_ >= end_ : position_ <= start_) return 0;
  const uint64_t room = forward ? end_ - position_ - 1 : position_ - start_ - 1;
  if (step * limit <= room) return limit;
  return static_cast<size_t>(room / step);
}

// How many of the next `limit` frames go by before a ramp step reaches the bound.
size_t GusVoice::PlainRampFrames(size_t limit) const {
  const size_t beforeFirstStep = rampCountdown_ - 1u;
  if (limit <= beforeFirstStep) return limit;
  const uint32_t step = rampRate_ & 0x3Fu;
  const unsigned periodShift = 3u * (rampRate_ >> 6);  // every 1, 8, 64 or 512 frames
  const bool up = (rampControl_ & kBackwards) == 0;
  const int32_t room = up ? (rampEnd_ << 4) - volume_ - 1 : volume_ - (rampStart_ << 4) - 1;
  if (room < 0) return beforeFirstStep;
  const size_t steps = ((limit - beforeFirstStep - 1) >> periodShift) + 1;  // steps within `limit` frames
  if (steps * step <= static_cast<uint32_t>(room)) return limit;
  return beforeFirstStep + (size_t{static_cast<uint32_t>(room) / step} << periodShift);
}

// The inner loop: no end and no bound in sight. The vector path takes the frames its width divides;
// the scalar loop, the reference, takes the rest. It works on locals, since the stores into `sums`
// could alias the members and would make the compiler reload them every frame.
template <bool kRamping>
void GusVoice::MixRun(const Dram& dram, MixColumns sums, size_t count, MixPath path, bool loops) {
  // A run that goes round a loop is all the vector path's (LoopsWithinRun): the loop below never wraps.
  const size_t done = MixRunVector<kRamping>(dram, sums, count, path, loops);
  const bool forward = (control_ & kBackwards) == 0;
  const uint32_t step = Moving() ? frequency_ >> 1 : 0;
  const uint32_t delta = forward ? step : 0u - step;
  uint32_t position = position_;
  const int64_t panLeft = PanLeftGain(pan_);
  const int64_t panRight = PanRightGain(pan_);
  int64_t left = gainLeft_;
  int64_t right = gainRight_;
  int64_t gain = VolumeGain(volume_);
  const uint16_t period = kRampPeriod[rampRate_ >> 6];
  const auto rampDelta =
      static_cast<uint16_t>((rampControl_ & kBackwards) == 0 ? rampRate_ & 0x3Fu : 0u - (rampRate_ & 0x3Fu));
  uint16_t countdown = rampCountdown_;
  uint16_t volume = volume_;
  for (size_t i = done; i < count; ++i) {
    const uint32_t address = position >> kFractionBits;
    const int32_t here = dram.Signed(address);
    const int32_t next = dram.Signed(address + 1);
    const auto fraction = static_cast<int32_t>(position & ((1u << kFractionBits) - 1));
    const int64_t sample = here * (1 << kFractionBits) + (next - here) * fraction;
    position += delta;
    if constexpr (kRamping) {
      // The gain changes as the ramp goes: one product with it, then the pan.
      const int64_t mono = sample * gain;
      sums.left[i] += mono * panLeft;
      sums.right[i] += mono * panRight;
      if (--countdown == 0) {
        countdown = period;
        volume = static_cast<uint16_t>(volume + rampDelta);
        gain = kVolumeGains[volume & 0x0FFFu];
      }
    } else {
      sums.left[i] += sample * left;
      sums.right[i] += sample * right;
    }
  }
  position_ = position;
  if constexpr (kRamping) {
    rampCountdown_ = countdown;
    volume_ = volume;
    UpdateGains();
  }
}

// The vector path's share of a run; the voice is moved on past the frames it mixed.
template <bool kRamping>
size_t GusVoice::MixRunVector(const Dram& dram, MixColumns sums, size_t count, MixPath path, bool loops) {
  if (path == MixPath::kScalar) return 0;
  VoiceRun run;
  run.position = position_;
  run.step = Moving() ? frequency_ >> 1 : 0;
  run.backwards = (control_ & kBackwards) != 0;
  run.panLeft = PanLeftGain(pan_);
  run.panRight = PanRightGain(pan_);
  run.volume = volume_;
  const unsigned periodShift = 3u * (rampRate_ >> 6);
  if constexpr (kRamping) {
    run.ramping = true;
    run.countdown = rampCountdown_;
    run.rampDelta =
        static_cast<uint16_t>((rampControl_ & kBackwards) == 0 ? rampRate_ & 0x3Fu : 0u - (rampRate_ & 0x3Fu));
    run.periodShift = periodShift;
  }
  if (loops) {
    run.loopEnd = end_;
    run.loopLength = end_ - start_;
  }
  const size_t done = VectorMix(path, dram, run, sums.left, sums.right, count);
  if (done == 0) return 0;
  MoveOn(done, loops);
  if constexpr (kRamping) {
    // The ramp steps once the countdown runs out, then once a period.
    if (done < run.countdown) {
      rampCountdown_ = static_cast<uint16_t>(run.countdown - done);
    } else {
      const size_t since = done - run.countdown;
      const size_t steps = 1 + (since >> periodShift);
      rampCountdown_ = static_cast<uint16_t>((size_t{1} << periodShift) - (since & ((size_t{1} << periodShift) - 1)));
      volume_ = static_cast<uint16_t>(volume_ + steps * run.rampDelta);
    }
    UpdateGains();
  }
  return done;
}

void GusVoice::Step() {
  const uint32_t step = frequency_ >> 1;
  if ((control_ & kBackwards) == 0) {
    position_ += step;
    if (position_ >= end_) PassEnd();
  } else if (position_ > start_ + step) {
    position_ -= step;
  } else {
    PassStart(step);
  }
}

// Forwards past the end: a looping voice goes on from the loop start by the overshoot (turning back
// instead when bidirectional); any other voice stops and stays at the end.
void GusVoice::PassEnd() {
  if ((control_ & kLoop) == 0) {
    position_ = end_;
    control_ |= kStopped;
    return;
  }
  if (end_ <= start_) {  // an empty loop: the voice rests at its start instead of looping forever
    position_ = start_;
    return;
  }
  const uint32_t within = (position_ - end_) % (end_ - start_);
  if ((control_ & kBidirectional) != 0) {
    position_ = end_ - within;
    control_ |= kBackwards;
  } else {
    position_ = start_ + within;
  }
}

// Backwards past the start, the mirror image of PassEnd.
void GusVoice::PassStart(uint32_t step) {
  if ((control_ & kLoop) == 0) {
    position_ = start_;
    control_ |= kStopped;
    return;
  }
  if (end_ <= start_) {
    position_ = start_;
    return;
  }
  const uint32_t within = (start_ + step - position_) % (end_ - start_);
  if ((control_ & kBidirectional) != 0) {
    position_ = start_ + within;
    control_ = static_cast<uint8_t>(control_ & ~kBackwards);
  } else {
    position_ = end_ - within;
  }
}

// One step of the ramp towards its bound. Reaching or passing the bound ends the ramp there, unless it
// loops: then it starts again from the other bound, or turns round when bidirectional.
void GusVoice::StepRamp() {
  rampCountdown_ = kRampPeriod[rampRate_ >> 6];
  const int32_t step = rampRate_ & 0x3F;
  const int32_t lower = rampStart_ << 4;
  const int32_t upper = rampEnd_ << 4;
  const bool down = (rampControl_ & kBackwards) != 0;
  int32_t volume = down ? volume_ - step : volume_ + step;
  const bool passed = down ? volume <= lower : volume >= upper;
  if (passed) {
    const int32_t bound = down ? lower : upper;
    if ((rampControl_ & kLoop) == 0) {
      volume = bound;
      rampControl_ |= kStopped;
    } else if ((rampControl_ & kBidirectional) != 0) {
      volume = bound;
      rampControl_ ^= kBackwards;
    } else {
      volume = down ? upper : lower;
    }
  }
  volume_ = static_cast<uint16_t>(volume);
  UpdateGains();
}

void GusVoice::UpdateGains() {
  const int64_t gain = VolumeGain(volume_);
  gainLeft_ = gain * PanLeftGain(pan_);
  gainRight_ = gain * PanRightGain(pan_);
}

}  // namespace virdanix::machine::gus
