#include "host/live/Cadence.h"

#include <cmath>

#include "machine/Time.h"
#include "machine/Vga.h"

namespace virdanix::host::live {

using machine::Vga;

uint64_t FrameCompletedBy(uint64_t dots) {
  if (dots < Vga::RetraceStartDots(1)) return 0;
  return (dots - Vga::RetraceStartDots(1)) / Vga::kDotsPerFrame + 1;
}

uint64_t RefreshDots(uint64_t refresh, double displayHz, uint64_t phaseDots) {
  return phaseDots + static_cast<uint64_t>(std::floor(static_cast<double>(refresh) * machine::kDotHz / displayHz));
}

}  // namespace virdanix::host::live
