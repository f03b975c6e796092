#pragma once
// Level meters from what the card's voices play: each voice's level as the card mixes it, and a
// meter's fall and peak hold as people know them from trackers.
#include <cstdint>
#include <vector>

#include "machine/GusCard.h"

namespace virdanix::player {

// The level of voices 0 to `count` - 1, from 0 to 1 of full scale: the largest sample among those the
// voice reads in the next `seconds` (at its frequency, round its loop), times the gain of its volume.
// A stopped voice adds nothing to the mix, nor does a muted one, so both are 0. Call it with the CPU
// lock held when another thread runs the card.
std::vector<double> VoiceLevels(const machine::GusCard& card, unsigned count, double seconds);

// The mix's level on each side, from the voices' levels through their pan, added as independent
// signals are (their powers add).
struct SideLevels {
  double left = 0;
  double right = 0;
};
SideLevels MixLevels(const machine::GusCard& card, const std::vector<double>& levels);

// A meter's needle: it rises at once and falls 24 dB a second; the peak stays for a second, then falls
// the same way. Positions are 0 to 1 on a scale from kFloorDb to 0 dB.
class Meter {
 public:
  static constexpr double kFloorDb = -48.0;

  void Update(double level, double elapsedSeconds);
  double Position() const { return position_; }
  double PeakPosition() const { return peak_; }
  double PeakDb() const { return kFloorDb * (1.0 - peak_); }

  // 0 to 1 on the meter's scale.
  static double PositionOf(double level);

 private:
  double position_ = 0;
  double peak_ = 0;
  double peakAge_ = 0;
};

}  // namespace virdanix::player
