// The virtual-time host: each wait lands on the next event (retrace edge, IRQ0, scheduled action)
// and runs what is due there in a fixed order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/KeyboardController.h"
#include "machine/Vga.h"
#include "test_machine_fixture.h"

namespace virdanix::machine {
namespace {

using testing::MachineFixture;

constexpr Ticks kBiosTimerPeriod = Ticks{65536} * kTicksPerPitClock;

struct Event {
  Ticks at;
  std::string what;
  friend bool operator==(const Event&, const Event&) = default;
};

std::ostream& operator<<(std::ostream& out, const Event& e) { return out << e.what << "@" << e.at; }

Ticks RetraceTicks(uint64_t k) { return TicksFromDots(Vga::RetraceStartDots(k)); }

TEST(VirtualTimeHost, WaitsLandOnEachEventInTimeOrder) {
  MachineFixture m;
  std::vector<Event> events;
  const FarPtr bios = m.pc.DosGetVector(8);
  m.pc.DosSetVector(8, m.pc.InstallCode([&] {
    events.push_back({m.host.Now(), "irq0"});
    m.pc.CallFar(bios);
  }));
  m.host.onRetrace = [&](uint64_t frame) { events.push_back({m.host.Now(), "retrace " + std::to_string(frame)}); };
  // One action between two events, one at the same time as an IRQ0 (it runs after the handler),
  // and two at one time (in the order scheduled).
  m.host.ScheduleAt(RetraceTicks(2) + 5, [&] { events.push_back({m.host.Now(), "a"}); });
  m.host.ScheduleAt(kBiosTimerPeriod, [&] { events.push_back({m.host.Now(), "b"}); });
  m.host.ScheduleAt(RetraceTicks(5) + 1, [&] { events.push_back({m.host.Now(), "c"}); });
  m.host.ScheduleAt(RetraceTicks(5) + 1, [&] { events.push_back({m.host.Now(), "d"}); });

  std::vector<Ticks> waits;
  while (m.host.Now() < RetraceTicks(6)) {
    m.pc.WaitForInterrupt();
    waits.push_back(m.host.Now());
  }
  const std::vector<Event> expected = {
      {RetraceTicks(1), "retrace 1"},        {RetraceTicks(2), "retrace 2"},
      {RetraceTicks(2) + 5, "a"},            {RetraceTicks(3), "retrace 3"},
      {kBiosTimerPeriod, "irq0"},            {kBiosTimerPeriod, "b"},
      {RetraceTicks(4), "retrace 4"},        {RetraceTicks(5), "retrace 5"},
      {RetraceTicks(5) + 1, "c"},            {RetraceTicks(5) + 1, "d"},
      {RetraceTicks(6), "retrace 6"},
  };
  EXPECT_EQ(events, expected);
  EXPECT_EQ(m.host.Frames(), 6u);
  // Every wait moved time forward to an edge or an event, never past one: rises and falls of the
  // retrace bit alternate with the other events.
  for (size_t i = 1; i < waits.size(); ++i) EXPECT_LT(waits[i - 1], waits[i]);
  EXPECT_EQ(waits.size(), 2 * 5 + 1 + 1 + 1 + 1u);
  EXPECT_EQ(m.pc.Read16({0x0040, 0x006C}), 1);  // the BIOS tick counted once
}

TEST(VirtualTimeHost, ARetraceWaitReturnsAtTheRetraceStartSeventyTimesASecond) {
  MachineFixture m;
  // The program's retrace wait: past any retrace in progress, then to the start of the next.
  auto waitRetrace = [&] {
    while ((m.pc.In8(0x3DA) & 0x08) != 0) m.pc.WaitForInterrupt();
    while ((m.pc.In8(0x3DA) & 0x08) == 0) m.pc.WaitForInterrupt();
  };
  for (uint64_t k = 1; k <= 3; ++k) {
    waitRetrace();
    EXPECT_EQ(m.host.Now(), RetraceTicks(k));
    EXPECT_EQ(m.host.Frames(), k);
  }
  // Entered during a retrace, the wait lets it end and returns at the next one.
  waitRetrace();
  EXPECT_EQ(m.host.Frames(), 4u);
  for (int i = 0; i < 70 - 4; ++i) waitRetrace();
  EXPECT_EQ(m.host.Frames(), 70u);
  const double seconds = static_cast<double>(m.host.Now()) / kTicksPerSecond;
  EXPECT_NEAR(seconds, (69 + 412.0 / 449) / 70.0863, 1e-6);
}

TEST(VirtualTimeHost, ScheduledKeysReachTheProgramInTheSameWait) {
  MachineFixture m;
  std::vector<std::pair<Ticks, uint8_t>> seen;
  m.pc.DosSetVector(9, m.pc.InstallCode([&] {
    seen.emplace_back(m.host.Now(), m.pc.In8(0x60));
    m.pc.Out8(0x20, 0x20);
  }));
  const Ticks when = RetraceTicks(1) / 2;
  m.host.ScheduleAt(when, [&] {
    m.pc.keyboard().PushByte(0x01);
    m.pc.keyboard().PushByte(0x81);
  });
  m.host.WaitForEvent();
  EXPECT_EQ(m.host.Now(), when);
  EXPECT_EQ(seen, (std::vector<std::pair<Ticks, uint8_t>>{{when, 0x01}, {when, 0x81}}));
  // Dots follow the ticks, rounded down to the dot in progress.
  EXPECT_EQ(m.host.VideoDotsNow(), DotsFromTicks(when));
}

TEST(VirtualTimeHost, WaitingWithoutAMachineIsRefused) {
  VirtualTimeHost host;
  EXPECT_THROW(host.WaitForEvent(), std::logic_error);
}

}  // namespace
}  // namespace virdanix::machine
