#pragma once
// The machine's video clock in a host paced by a real clock (the window's wall clock, the page's
// clock). It follows the real clock but steps over no retrace edge: a poll that comes late still sees
// the edge it was waiting for (one poll per edge), so a slow pass costs time, never a frame.
#include <cstdint>

namespace virdanix::host::clock {

class PacedVideoClock {
 public:
  // The clock as the machine polls it, the real clock standing at `realDots`.
  uint64_t Read(uint64_t realDots);
  // The edge a wait sleeps until; the wake-up time comes from the dot clock, so sleeps that overrun do
  // not add up to drift.
  uint64_t NextEdge() const;

  struct Wake {
    bool edgeReached = false;  // false: woken before the edge, the clock moved up to the real one
    bool retrace = false;      // the edge reached begins a retrace
    bool inTime = false;       // ... and the real clock is less than a frame past it
    uint64_t edge = 0;
  };
  // A wait woke with the real clock at `realDots`. At the edge or past it the clock stands at the edge
  // until the next poll has seen it; a retrace's frame is to be shown only when in time, so that a
  // clock more than a frame behind catches up without showing the frames it passes.
  Wake WakeAt(uint64_t realDots);

 private:
  uint64_t dots_ = 0;         // the clock as the machine last saw it
  bool edgeUnseen_ = false;  // dots_ is an edge a wait has reached and no poll has read yet
};

}  // namespace virdanix::host::clock
