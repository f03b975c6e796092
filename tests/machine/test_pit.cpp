// Counter 0: the IRQ0 schedule, the divisor's byte order and when a new divisor takes over.
#include <gtest/gtest.h>

#include <array>

#include "machine/Pit.h"

namespace virdanix::machine {
namespace {

void Program(Pit& pit, uint16_t divisor) {
  pit.Out8(0x43, 0x36);
  pit.Out8(0x40, static_cast<uint8_t>(divisor));
  pit.Out8(0x40, static_cast<uint8_t>(divisor >> 8));
}

// IRQ0s taken in the emulated interval [from, to).
uint64_t IrqsBetween(Pit& pit, Ticks from, Ticks to) {
  uint64_t count = 0;
  while (pit.NextIrq() < to) {
    if (pit.NextIrq() >= from) ++count;
    pit.TakeIrq();
  }
  return count;
}

TEST(Pit, InterruptRateFollowsTheDivisor) {
  struct Case {
    uint16_t written;
    double perSecond;
  };
  const std::array<Case, 3> cases = {{{1193, 1193182.0 / 1193}, {0, 1193182.0 / 65536}, {0x8000, 1193182.0 / 32768}}};
  for (const Case& c : cases) {
    Pit pit;
    Program(pit, c.written);
    const uint64_t seconds = 100;
    const double measured =
        static_cast<double>(IrqsBetween(pit, kTicksPerSecond, (seconds + 1) * kTicksPerSecond)) / seconds;
    EXPECT_NEAR(measured, c.perSecond, 0.011) << c.written;
  }
  EXPECT_NEAR(1193182.0 / 1193, 1000.15, 0.005);
  EXPECT_NEAR(1193182.0 / 65536, 18.2, 0.01);
}

TEST(Pit, NewDivisorTakesOverAfterTheIrqAlreadyScheduled) {
  Pit pit;
  const Ticks slow = 65536 * kTicksPerPitClock;
  const Ticks fast = 1193 * kTicksPerPitClock;
  EXPECT_EQ(pit.NextIrq(), slow);
  Program(pit, 1193);
  EXPECT_EQ(pit.NextIrq(), slow) << "the interrupt already counting falls where it was";
  pit.TakeIrq();
  EXPECT_EQ(pit.NextIrq(), slow + fast);
  pit.TakeIrq();
  EXPECT_EQ(pit.NextIrq(), slow + 2 * fast);
  EXPECT_EQ(pit.Divisor(), 1193u);
}

TEST(Pit, ControlWordRestartsTheByteOrder) {
  Pit pit;
  pit.Out8(0x43, 0x36);
  pit.Out8(0x40, 0x12);      // a low byte left hanging
  pit.Out8(0x43, 0x36);      // starts over
  pit.Out8(0x40, 0xA9);
  pit.Out8(0x40, 0x04);
  EXPECT_EQ(pit.PendingDivisor(), 1193u);
  pit.Out8(0x43, 0x76);      // counter 1: not ours, changes nothing
  pit.Out8(0x40, 0x00);
  pit.Out8(0x40, 0x00);
  EXPECT_EQ(pit.PendingDivisor(), 65536u);
}

TEST(Pit, CountsInterruptsSinceTheFastRateWasSet) {
  Pit pit;
  pit.TakeIrq();
  pit.TakeIrq();
  EXPECT_EQ(pit.FastIrqCount(), 0u) << "0 before any fast rate";
  Program(pit, 1193);
  for (int i = 0; i < 5; ++i) pit.TakeIrq();
  EXPECT_EQ(pit.FastIrqCount(), 5u);
  Program(pit, 0);  // back to the slow rate: the count goes on
  pit.TakeIrq();
  EXPECT_EQ(pit.FastIrqCount(), 6u);
  Program(pit, 1193);  // set again: counting starts over
  pit.TakeIrq();
  EXPECT_EQ(pit.FastIrqCount(), 1u);
}

}  // namespace
}  // namespace virdanix::machine
