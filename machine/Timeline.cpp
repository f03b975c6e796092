#include "machine/Timeline.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "machine/GusCard.h"
#include "machine/Pc.h"
#include "machine/Pit.h"

namespace virdanix::machine {

Timeline::Timeline(Pc& pc) : pc_(pc) {}

Ticks Timeline::NextIrq0() const { return pc_.pit().NextIrq(); }

void Timeline::AdvanceTo(Ticks until) { Run(until, std::numeric_limits<size_t>::max()); }

void Timeline::AdvanceFrames(size_t count) {
  if (count > 0) Run(std::numeric_limits<Ticks>::max(), count);
}

// Events in time order. An IRQ0 due at a frame's start is raised before that frame is rendered, so
// the handler's writes shape it. Between two IRQ0s the frames go out in batches; a handler can change
// the frame length only between batches, and it applies from the next frame on.
void Timeline::Run(Ticks until, size_t frameBudget) {
  std::lock_guard lock(pc_.cpuLock());
  Pit& pit = pc_.pit();
  GusCard& gus = pc_.gus();
  size_t rendered = 0;
  for (;;) {
    if (rendered == frameBudget) until = std::min(until, nextFrame_ - 1);  // the IRQ0s before the next frame
    const Ticks irq = pit.NextIrq();
    if (irq <= nextFrame_ && irq <= until) {
      now_ = std::max(now_, irq);
      pit.TakeIrq();
      pc_.RaiseIrq(0);
      continue;
    }
    if (nextFrame_ >= until) break;
    const Ticks frameTicks = gus.FrameTicks();
    const Ticks limit = std::min(irq, until);
    const Ticks due = (limit - nextFrame_ + frameTicks - 1) / frameTicks;
    const size_t count = std::min(static_cast<size_t>(std::min<Ticks>(due, kBatch)), frameBudget - rendered);
    gus.RenderFrames(frames_.data(), count);
    nextFrame_ += count * frameTicks;
    now_ = std::max(now_, nextFrame_ - frameTicks);
    rendered += count;
    if (sink_ != nullptr) sink_->PutFrames(frames_.data(), count);
  }
  now_ = std::max(now_, until);
}

}  // namespace virdanix::machine
