#include "host/clock/PacedVideoClock.h"

#include <algorithm>

#include "machine/Vga.h"

namespace virdanix::host::clock {

using machine::Vga;

uint64_t PacedVideoClock::Read(uint64_t realDots) {
  if (edgeUnseen_) {
    edgeUnseen_ = false;
    return dots_;
  }
  if (realDots > dots_) dots_ = std::min(realDots, Vga::NextEdgeAfter(dots_));
  return dots_;
}

uint64_t PacedVideoClock::NextEdge() const { return Vga::NextEdgeAfter(dots_); }

PacedVideoClock::Wake PacedVideoClock::WakeAt(uint64_t realDots) {
  Wake wake;
  wake.edge = NextEdge();
  if (realDots < wake.edge) {
    dots_ = std::max(dots_, realDots);
    return wake;
  }
  dots_ = wake.edge;
  edgeUnseen_ = true;
  wake.edgeReached = true;
  wake.retrace = Vga::InRetrace(wake.edge);
  wake.inTime = wake.retrace && realDots < wake.edge + Vga::kDotsPerFrame;
  return wake;
}

}  // namespace virdanix::host::clock
