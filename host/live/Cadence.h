#pragma once
// Which emulated frame a display shows at each of its refreshes. The show completes a frame at each
// retrace (70.086 a second); the display refreshes at its own rate. Showing at each refresh the newest
// frame completed by then spreads the drops (below 70 Hz) or repeats (above) evenly, like a film's
// cadence on television, and never shows frames out of order.
#include <cstdint>

#include "machine/Vga.h"

namespace virdanix::host::live {

// The dot of the video clock at which a display refreshing `displayHz` times a second shows its
// refresh number `refresh`, when refresh 0 comes at dot `phaseDots`.
uint64_t RefreshDots(uint64_t refresh, double displayHz, uint64_t phaseDots);

// The frame shown at that refresh: the newest completed by then (frame k completes as the k-th
// retrace begins).
inline uint64_t FrameAtRefresh(uint64_t refresh, double displayHz, uint64_t phaseDots) {
  return machine::Vga::RetracesBy(RefreshDots(refresh, displayHz, phaseDots));
}

}  // namespace virdanix::host::live
