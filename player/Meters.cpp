/*
 * Estimates each card voice's level by scanning the sample bytes it is about to play, and combines
 * the voices through their pan into left and right mix levels. It also animates meter needles that
 * fall and hold their peak. VoiceLevels and MixLevels read the card's registers and memory, so
 * LiveView calls them under the CPU lock. Meter::Update runs later, with the time since the last
 * frame.
 */
#include "player/Meters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "machine/GusVolume.h"

namespace virdanix::player {

namespace {

constexpr double kFallDbPerSecond = 24.0;
constexpr double kPeakHoldSeconds = 1.0;
constexpr uint32_t kFractionBits = 9;      // of the card's addresses
constexpr uint32_t kMostBytesLooked = 4096;  // enough for a meter; bounds the work of a fast voice

uint32_t Address(const machine::gus::GusVoice& voice, uint8_t high, uint8_t low) {
  // The high register gives the upper 16 bits and the low one the lower; shifting out the 9
  // fraction bits leaves a byte address in the card's memory.
  return ((uint32_t{voice.Read(high)} << 16) | voice.Read(low)) >> kFractionBits;
}

double VoiceLevel(const machine::GusCard& card, unsigned n, double seconds) {
  using namespace machine::gus;
  const GusVoice& voice = card.Voice(n);
  const uint16_t control = voice.Read(kVoiceControl);
  // A voice with either stop bit set, or whose bit in the card's mute mask is set, is silent.
  if ((control & (kStopped | kStop)) != 0 || (card.MutedVoices() >> n & 1u) != 0) return 0.0;
  const auto volume = static_cast<uint16_t>(voice.Read(kVolume) >> 4);
  // The volume register's top 12 bits, taken relative to the gain at 0x0FFF, so full volume gives
  // 1.
  const double gain = static_cast<double>(VolumeGain(volume)) / VolumeGain(0x0FFF);
  const uint32_t start = Address(voice, kStartHigh, kStartLow);
  const uint32_t end = Address(voice, kEndHigh, kEndLow);
  uint32_t at = Address(voice, kPositionHigh, kPositionLow);
  // Example: a frequency field of 1024 gives 512 / 512 = 1 byte per output frame. At 44100 Hz over
  // 0.05 s that is 2205 bytes, within the clamp of 1 to 4096.
  const double bytesPerFrame = static_cast<double>(voice.Read(kFrequency) >> 1) / (1u << kFractionBits);
  const auto bytes = static_cast<uint32_t>(
      std::clamp(bytesPerFrame * card.OutputRate() * seconds, 1.0, static_cast<double>(kMostBytesLooked)));
  // Only a looping voice with a non-empty loop wraps to its start; any other voice stops the scan
  // at its end address.
  const bool loops = (control & kLoop) != 0 && end > start;
  const Dram& dram = card.Memory();
  int peak = 0;
  for (uint32_t i = 0; i < bytes; ++i, ++at) {
    if (at >= end) {
      if (!loops) break;
      at = start;
    }
    peak = std::max(peak, std::abs(dram.Signed(at)));
  }
  // A sample of -128 gives a peak of 128, which is full scale times the volume's gain.
  return gain * peak / 128.0;
}

}  // namespace

std::vector<double> VoiceLevels(const machine::GusCard& card, unsigned count, double seconds) {
  std::vector<double> levels(count);
  for (unsigned n = 0; n < count; ++n) levels[n] = VoiceLevel(card, n, seconds);
  return levels;
}

SideLevels MixLevels(const machine::GusCard& card, const std::vector<double>& levels) {
  double left = 0, right = 0;
  // The pan gains are fixed-point with kPanGainBits fraction bits; dividing by this turns them
  // into 0 to 1.
  constexpr double kFullPan = 1u << machine::gus::kPanGainBits;
  for (unsigned n = 0; n < levels.size(); ++n) {
    const auto pan = static_cast<uint8_t>(card.Voice(n).Read(machine::gus::kPan));
    const double l = levels[n] * machine::gus::PanLeftGain(pan) / kFullPan;
    const double r = levels[n] * machine::gus::PanRightGain(pan) / kFullPan;
    left += l * l;
    right += r * r;
  }
  // Powers add. Two voices of 0.5 each, fully on the left, give sqrt(0.5) ≈ 0.71 there, and a side
  // never exceeds 1.
  return {std::min(std::sqrt(left), 1.0), std::min(std::sqrt(right), 1.0)};
}

double Meter::PositionOf(double level) {
  if (level <= 0) return 0.0;
  // Example: a level of 0.5 is -6.02 dB, so the position is 1 - 6.02 / 48 ≈ 0.875; anything below
  // -48 dB clamps to 0.
  return std::clamp(1.0 - 20.0 * std::log10(level) / kFloorDb, 0.0, 1.0);
}

void Meter::Update(double level, double elapsedSeconds) {
  // 24 / 48 means half the scale per second, so a 50 ms frame lets the needle drop 0.025.
  const double fall = kFallDbPerSecond / -kFloorDb * elapsedSeconds;
  position_ = std::max(PositionOf(level), position_ - fall);
  peakAge_ += elapsedSeconds;
  // A new high resets the hold; only after the peak has aged past a second does it fall, and never
  // below the needle.
  if (position_ >= peak_) {
    peak_ = position_;
    peakAge_ = 0;
  } else if (peakAge_ > kPeakHoldSeconds) {
    peak_ = std::max(position_, peak_ - fall);
  }
}

}  // namespace virdanix::player
