/*
 * Converts a refresh index to video-clock dots: refresh times dots per second over the display
 * rate, floored, plus the phase.
 */
#include "host/live/Cadence.h"

#include <cmath>

#include "machine/Time.h"

namespace virdanix::host::live {

uint64_t RefreshDots(uint64_t refresh, double displayHz, uint64_t phaseDots) {
  return phaseDots + static_cast<uint64_t>(std::floor(static_cast<double>(refresh) * machine::kDotHz / displayHz));
}

}  // namespace virdanix::host::live
