#pragma once
// What the card renders before it first runs (leaves reset) is silence at a rate that is not settled
// yet: a program sets the active voices, and so the rate, before it lets the card run. A sink that
// writes the sound at one rate counts here how long that silence lasted and, once the card runs, puts
// the same stretch of silence at its own rate before the sound.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "machine/GusCard.h"
#include "machine/Time.h"
#include "machine/Timeline.h"

namespace virdanix::machine {

class SilenceBeforeStart {
 public:
  explicit SilenceBeforeStart(const GusCard& card) : card_(card) {}

  // True, and the `count` samples just rendered counted, while the card has not run yet.
  bool Count(size_t count) {
    if (card_.Running()) return false;
    ticks_ += count * card_.SampleTicks();
    return true;
  }

  // The silence counted, in samples of the card's rate now, rounded to the nearest.
  uint64_t CardSamples() const {
    const Ticks sampleTicks = card_.SampleTicks();
    return (ticks_ + sampleTicks / 2) / sampleTicks;
  }

  // The silence counted, in samples of `rate` a second, rounded to the nearest.
  uint64_t SamplesAt(uint64_t rate) const {
    const Uint128 scaled = static_cast<Uint128>(ticks_) * rate;
    return static_cast<uint64_t>((scaled + kTicksPerSecond / 2) / kTicksPerSecond);
  }

  // Gives `put(const StereoSample*, size_t)` the silence counted, at the card's rate now.
  template <typename Put>
  void PutCardSamples(Put&& put) const {
    const StereoSample quiet[64] = {};
    for (uint64_t left = CardSamples(); left > 0;) {
      const auto count = static_cast<size_t>(std::min<uint64_t>(left, 64));
      put(quiet, count);
      left -= count;
    }
  }

 private:
  const GusCard& card_;
  Ticks ticks_ = 0;
};

}  // namespace virdanix::machine
