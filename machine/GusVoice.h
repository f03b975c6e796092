#pragma once
// One of the card's 32 voices: its registers, the playing position and the volume ramp, and its
// share of the mix.
#include <cstddef>
#include <cstdint>

#include "machine/GusDram.h"
#include "machine/GusVectorMix.h"

namespace virdanix::machine::gus {

// Bits of voice control (00h) and ramp control (0Dh), which share one layout.
inline constexpr uint8_t kStopped = 0x01;   // set by the card at an end or a bound
inline constexpr uint8_t kStop = 0x02;      // set by the program
inline constexpr uint8_t kLoop = 0x08;
inline constexpr uint8_t kBidirectional = 0x10;
inline constexpr uint8_t kBackwards = 0x40;  // direction: backwards, or a ramp going down

// Voice register indexes as written (read back at + 80h).
enum VoiceRegister : uint8_t {
  kVoiceControl = 0x00,
  kFrequency = 0x01,
  kStartHigh = 0x02,
  kStartLow = 0x03,
  kEndHigh = 0x04,
  kEndLow = 0x05,
  kRampRate = 0x06,
  kRampStart = 0x07,
  kRampEnd = 0x08,
  kVolume = 0x09,
  kPositionHigh = 0x0A,
  kPositionLow = 0x0B,
  kPan = 0x0C,
  kRampControl = 0x0D,
};

// The 16-bit voice registers; the others hold a byte.
constexpr bool IsWordVoiceRegister(uint8_t index) {
  return index == kFrequency || (index >= kStartHigh && index <= kEndLow) || index == kVolume ||
         index == kPositionHigh || index == kPositionLow;
}

// Per output frame a voice adds sample x gain to one side of the mix; the mix keeps these sums at
// 2^(kSampleBits + kVolumeGainBits + kPanGainBits) per unit.
struct MixSums {
  int64_t left = 0;
  int64_t right = 0;
};

// A batch of frames' sums, a column per side, so that consecutive frames sit side by side.
struct MixColumns {
  int64_t* left = nullptr;
  int64_t* right = nullptr;
};

class GusVoice {
 public:
  GusVoice();

  void Write(uint8_t index, uint16_t value);
  uint16_t Read(uint8_t index) const;

  // Neither moving nor ramping: the voice adds the same to every frame.
  bool Parked() const { return !Moving() && !Ramping(); }

  // What the card's reset does to a voice: it stops, and so does its ramp.
  void Halt();

  // Adds this voice's next `count` frames to `sums` and moves it on by as many frames; what is the
  // same in every frame (a parked voice) goes to `constant` instead. `path` does the long runs.
  void Mix(const Dram& dram, MixColumns sums, size_t count, MixSums& constant, MixPath path) {
    if (!Parked()) {
      MixMoving(dram, sums, count, path);
      return;
    }
    // A parked voice still sounds the sample it rests on, the same in every frame.
    if (parkedGeneration_ != dram.Generation()) Park(dram);
    constant.left += parked_.left;
    constant.right += parked_.right;
  }

 private:
  void MixMoving(const Dram& dram, MixColumns sums, size_t count, MixPath path);
  void Park(const Dram& dram);
  bool Moving() const { return (control_ & (kStopped | kStop)) == 0; }
  bool Ramping() const { return (rampControl_ & (kStopped | kStop)) == 0; }
  int32_t Sample(const Dram& dram) const;
  bool LoopsWithin(MixPath path) const;
  void MoveOn(size_t frames, bool loops);
  size_t PlainSteps(size_t limit) const;
  size_t PlainRampFrames(size_t limit) const;
  template <bool kRamping>
  void MixRun(const Dram& dram, MixColumns sums, size_t count, MixPath path, bool loops);
  template <bool kRamping>
  size_t MixRunVector(const Dram& dram, MixColumns sums, size_t count, MixPath path, bool loops);
  void Step();
  void PassEnd();
  void PassStart(uint32_t step);
  void StepRamp();
  void UpdateGains();

  // Addresses in 1/512 samples: bits 9 to 28 the byte address, bits 0 to 8 the fraction. That is the
  // register pair's high word above its low word, so the registers are the two halves of it.
  uint32_t position_ = 0;
  uint32_t start_ = 0;
  uint32_t end_ = 0;
  uint16_t frequency_ = 0;
  uint16_t volume_ = 0;  // 12 bits
  uint8_t control_ = kStopped | kStop;
  uint8_t rampControl_ = kStopped | kStop;
  uint8_t rampRate_ = 0;
  uint8_t rampStart_ = 0;
  uint8_t rampEnd_ = 0;
  uint8_t pan_ = 7;
  uint16_t rampCountdown_ = 1;
  int64_t gainLeft_ = 0;
  int64_t gainRight_ = 0;
  // A parked voice's share of every frame, kept while nothing it depends on changes.
  static constexpr uint64_t kNoParkedSums = UINT64_MAX;
  MixSums parked_;
  uint64_t parkedGeneration_ = kNoParkedSums;
};

}  // namespace virdanix::machine::gus
