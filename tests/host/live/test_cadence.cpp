#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/live/Cadence.h"
#include "machine/Time.h"
#include "machine/Vga.h"

namespace virdanix::host::live {
namespace {

using machine::Vga;

// Ten seconds of refreshes at the common display rates, starting at an arbitrary point of a frame.
TEST(Cadence, TheNewestFrameAtEveryRefreshSpreadsDropsAndRepeatsEvenly) {
  constexpr double kFrameHz = double{machine::kDotHz} / Vga::kDotsPerFrame;
  const uint64_t phase = Vga::RetraceStartDots(100) + Vga::kDotsPerFrame * 37 / 100;
  for (const double displayHz : {50.0, 59.94, 60.0, 70.0, 75.0, 100.0, 120.0, 144.0, 165.0, 240.0}) {
    SCOPED_TRACE(displayHz);
    const auto refreshes = static_cast<uint64_t>(displayHz * 10);
    std::vector<uint64_t> shown;
    for (uint64_t n = 0; n <= refreshes; ++n) {
      const uint64_t frame = FrameAtRefresh(n, displayHz, phase);
      const uint64_t at = RefreshDots(n, displayHz, phase);
      // Completed by the refresh, and the next not yet.
      ASSERT_LE(Vga::RetraceStartDots(frame), at) << n;
      ASSERT_GT(Vga::RetraceStartDots(frame + 1), at) << n;
      if (!shown.empty()) {
        ASSERT_GE(frame, shown.back()) << n;
      }
      shown.push_back(frame);
    }
    // Over every stretch of refreshes, as many frames as the rates give, give or take less than one.
    const double framesPerRefresh = kFrameHz / displayHz;
    for (const uint64_t stretch : {uint64_t{1}, uint64_t{7}, uint64_t{60}, refreshes}) {
      for (uint64_t start = 0; start + stretch < shown.size(); ++start) {
        const double advance = static_cast<double>(shown[start + stretch] - shown[start]);
        ASSERT_LT(std::abs(advance - framesPerRefresh * static_cast<double>(stretch)), 1.0)
            << "from refresh " << start << " over " << stretch;
      }
    }
  }
}

}  // namespace
}  // namespace virdanix::host::live
