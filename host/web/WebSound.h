#pragma once
// The card's output in the page: while the page's sound runs, the timeline advances by what the
// speakers have played (as the live host's audio callback advances it), rendering the card's samples
// into Web Audio a little ahead of them; while it does not, the timeline follows the page's clock
// and the samples go nowhere. Either way every IRQ0 due by then has run when Advance returns.
#include <cstdint>
#include <vector>

#include "machine/Time.h"
#include "machine/Timeline.h"

namespace virdanix::machine {
class Pc;
}

namespace virdanix::host::web {

class WebSound : public machine::SampleSink {
 public:
  // Becomes the timeline's sink until destroyed.
  explicit WebSound(machine::Pc& pc);
  ~WebSound() override;
  WebSound(const WebSound&) = delete;
  WebSound& operator=(const WebSound&) = delete;

  // `pageTicks`: the page's clock in timeline units since the run began.
  void Advance(machine::Ticks pageTicks);

  void PutSamples(const machine::StereoSample* samples, size_t count) override;

 private:
  // Sound queued ahead of the speakers: enough to ride over a late timer of the page, short enough
  // that a key's effect on the music is heard soon.
  static constexpr double kLeadSeconds = 0.15;
  static constexpr size_t kChunkSamples = 1024;

  machine::Pc& pc_;
  // The page's clock minus the timeline, so that either clock takes over where the other left off.
  int64_t pageAhead_ = 0;
  bool collecting_ = false;
  std::vector<int16_t> samples_;  // interleaved
};

}  // namespace virdanix::host::web
