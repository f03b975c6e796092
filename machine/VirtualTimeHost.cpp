#include "machine/VirtualTimeHost.h"

#include <algorithm>
#include <stdexcept>

#include "machine/Pc.h"
#include "machine/Timeline.h"
#include "machine/Vga.h"

namespace virdanix::machine {

void VirtualTimeHost::ScheduleAt(Ticks when, std::function<void()> action) {
  scheduled_.emplace(when, std::move(action));
}

void VirtualTimeHost::WaitForEvent() {
  if (pc_ == nullptr) throw std::logic_error("VirtualTimeHost: no machine attached");
  // An edge is never seen before its dot: the tick is rounded up, so it lies after now.
  Ticks next = TicksFromDots(Vga::NextEdgeAfter(DotsFromTicks(now_)));
  next = std::min(next, pc_->timeline().NextIrq0());
  if (!scheduled_.empty()) next = std::min(next, scheduled_.begin()->first);
  next = std::max(next, now_);

  // The clock stands at the event while the IRQ0s due there run, so their handlers see its time.
  now_ = next;
  pc_->timeline().AdvanceTo(next);

  const uint64_t dots = DotsFromTicks(now_);
  if (Vga::InRetrace(dots)) {
    const uint64_t frame = Vga::RetracesBy(dots);
    if (frame > frames_) {
      frames_ = frame;
      if (onRetrace) onRetrace(frame);
    }
  }
  while (!scheduled_.empty() && scheduled_.begin()->first <= now_) {
    const auto action = std::move(scheduled_.begin()->second);
    scheduled_.erase(scheduled_.begin());
    action();
  }
  pc_->DeliverPendingKeys();
}

}  // namespace virdanix::machine
