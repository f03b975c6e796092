// The video clock of a paced host: it follows the real clock, but a late poll still sees the edge it
// waited for, and a clock that fell more than a frame behind catches up without showing frames.
#include <gtest/gtest.h>

#include "host/clock/PacedVideoClock.h"
#include "machine/Vga.h"

namespace virdanix::host::clock {
namespace {

using machine::Vga;

constexpr uint64_t kFirstRetrace = Vga::RetraceStartDots(1);

TEST(PacedVideoClock, PollsFollowTheRealClockButStepOverNoEdge) {
  PacedVideoClock clock;
  EXPECT_EQ(clock.Read(100), 100u);
  EXPECT_EQ(clock.Read(50), 100u);  // never back
  // Late polls still see the retrace begin, then end.
  EXPECT_EQ(clock.Read(kFirstRetrace + 5000), kFirstRetrace);
  EXPECT_EQ(clock.Read(kFirstRetrace + 5000), Vga::NextEdgeAfter(kFirstRetrace));
  EXPECT_EQ(clock.Read(kFirstRetrace + 5000), kFirstRetrace + 5000);
}

TEST(PacedVideoClock, AWaitReachesTheEdgeOnceAndTellsWhetherItsFrameIsInTime) {
  struct Case {
    const char* name;
    uint64_t wokeAt;
    bool edgeReached;
    bool inTime;
  };
  const Case cases[] = {
      {"woken early", kFirstRetrace - 10, false, false},
      {"on the edge", kFirstRetrace, true, true},
      {"late within the frame", kFirstRetrace + Vga::kDotsPerFrame - 1, true, true},
      {"a whole frame late", kFirstRetrace + Vga::kDotsPerFrame, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PacedVideoClock clock;
    ASSERT_EQ(clock.NextEdge(), kFirstRetrace);
    const PacedVideoClock::Wake woke = clock.WakeAt(c.wokeAt);
    EXPECT_EQ(woke.edgeReached, c.edgeReached);
    EXPECT_EQ(woke.retrace, c.edgeReached);
    EXPECT_EQ(woke.inTime, c.inTime);
    // The poll after the wait sees the edge itself, or the real time it woke at.
    EXPECT_EQ(clock.Read(c.wokeAt), c.edgeReached ? kFirstRetrace : c.wokeAt);
  }
}

}  // namespace
}  // namespace virdanix::host::clock
