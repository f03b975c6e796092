#include "machine/Timeline.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "machine/GusCard.h"
#include "machine/Pc.h"
#include "machine/Pit.h"

namespace virdanix::machine {

Timeline::Timeline(Pc& pc) : pc_(pc) { pc_.gus().SetTimeline(this); }

Ticks Timeline::NextIrq0() const { return pc_.pit().NextIrq(); }

void Timeline::AdvanceTo(Ticks until) { Run(until, std::numeric_limits<size_t>::max()); }

void Timeline::AdvanceSamples(size_t count) {
  if (count > 0) Run(std::numeric_limits<Ticks>::max(), count);
}

// Events in time order. An IRQ0 due at a sample's start is raised before that sample, so the handler's
// writes shape it: its first port access of the card renders the samples that started before the
// interrupt. A handler can thus change the sample length only between samples, from the next one on.
void Timeline::Run(Ticks until, size_t sampleBudget) {
  std::lock_guard lock(pc_.cpuLock());
  Pit& pit = pc_.pit();
  const GusCard& gus = pc_.gus();
  const bool budgeted = sampleBudget != std::numeric_limits<size_t>::max();
  if (budgeted) RenderDue();
  const uint64_t first = samplesRendered_;
  for (;;) {
    Ticks limit = until;
    if (budgeted) {
      // The samples still wanted end where the sample after them starts; the length stays until a
      // port write, which renders what is owed first.
      const uint64_t wanted = sampleBudget - (samplesRendered_ - first);
      limit = std::min(limit, nextSample_ + wanted * gus.SampleTicks() - 1);
    }
    const Ticks irq = pit.NextIrq();
    if (irq > limit) {
      due_ = std::max(due_, budgeted ? limit + 1 : limit);
      now_ = std::max(now_, limit);
      break;
    }
    due_ = std::max(due_, irq);
    now_ = std::max(now_, irq);
    pit.TakeIrq();
    pc_.RaiseIrq(0);
  }
  if (budgeted) RenderDue();
}

void Timeline::RenderOwed() {
  GusCard& gus = pc_.gus();
  const Ticks sampleTicks = gus.SampleTicks();
  Ticks owed = (due_ - nextSample_ + sampleTicks - 1) / sampleTicks;
  while (owed > 0) {
    const size_t count = static_cast<size_t>(std::min<Ticks>(owed, kBatch));
    gus.RenderSamples(samples_.data(), count);
    nextSample_ += count * sampleTicks;
    samplesRendered_ += count;
    owed -= count;
    if (sink_ != nullptr) sink_->PutSamples(samples_.data(), count);
  }
}

}  // namespace virdanix::machine
