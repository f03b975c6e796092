// The replay clock: start and stop, tick timing, the voice stages' interrupts and the BIOS hand-over.
#include <gtest/gtest.h>

#include "MusicMachineFixture.h"
#include <set>

#include "machine/Pit.h"
#include "machine/Timeline.h"

namespace virdanix::music {
namespace {

using testing::ModuleBuilder;
using testing::RegisterLog;

// Fixture over the music machine that adds a counting handler in the interrupt 8 vector, a module
// with a note on every row, and a recorder of the interrupts at which a row was read.
class ReplayClockTest : public testing::MusicMachine {
 protected:
  // Puts a counting handler where interrupt 8 points, as the BIOS's would be.
  void InstallOldHandler() {
    // Interrupt vector 8 lies at 0:0x20 in the real-mode table, four bytes a vector, with the
    // offset word before the segment word at 0x22.
    const machine::FarPtr old = pc.InstallCode([this] { ++oldHandlerEntries; });
    pc.Write16({0, 0x20}, old.offset);
    pc.Write16({0, 0x22}, old.segment);
    // Kept so that the stop test can compare the restored vector with it.
    oldVector = old;
  }

  // A note on channel 0 in every row; the given effect in row 0.
  static ModuleBuilder NoteEveryRow(uint8_t command = 0, uint8_t parameter = 0) {
    ModuleBuilder module;
    module.samples = {{.words = 100, .volume = 40}};
    // Each cell packs period 0x1AC = 428 into bytes 0 and 1 and instrument 1 into the high nibble
    // of byte 2, with effect 0.
    for (unsigned row = 0; row < 64; ++row) module.SetCell(0, row, 0, {0x01, 0xAC, 0x10, 0x00});
    // The effect goes into channel 1 of row 0 alone, so channel 0 keeps its plain note.
    module.SetCell(0, 0, 1, {0x00, 0x00, command, parameter});
    return module;
  }

  // The interrupt numbers (from 1) at which a row was read, over `count` interrupts.
  std::vector<unsigned> RowInterrupts(unsigned count) {
    std::vector<unsigned> rows;
    for (unsigned k = 1; k <= count; ++k) {
      // A read shows up as a change of PatternRow, which holds 64 until the first read.
      const uint16_t before = music.State().song.PatternRow;
      music.TimerHandler();
      if (music.State().song.PatternRow != before) rows.push_back(k);
    }
    return rows;
  }

  unsigned oldHandlerEntries = 0;
  machine::FarPtr oldVector;
};

TEST_F(ReplayClockTest, StartInstallsTheHandlerAndStopRestoresEverything) {
  Load(NoteEveryRow());
  InstallOldHandler();
  RegisterLog log;
  pc.gus().SetObserver(&log);
  music.StartReplay();
  // Read back from the vector table once the replay has started.
  const machine::FarPtr installed = {pc.Read16({0, 0x20}), pc.Read16({0, 0x22})};
  EXPECT_NE(installed, oldVector);
  EXPECT_EQ(installed.segment, machine::Pc::kProgramSegment);
  // 0x0CCCCCCC is 2^32 / 20 rounded down, in step with the 20 interrupts a tick that the next test
  // counts at the default tempo.
  EXPECT_EQ(music.State().clock.TickStep, 0x0CCCCCCCu);
  // Matches the 20 interrupts that pass before the first row is read.
  EXPECT_EQ(music.State().clock.MsSinceTick, 20);
  EXPECT_EQ(log.mixControl, (std::vector<uint8_t>{1}));
  // Starting writes mix control only and touches no voice register.
  EXPECT_TRUE(log.accesses.empty());

  music.StopReplay();
  EXPECT_EQ((machine::FarPtr{pc.Read16({0, 0x20}), pc.Read16({0, 0x22})}), oldVector);
  EXPECT_EQ(log.mixControl, (std::vector<uint8_t>{1, 3}));
  std::vector<std::string> stopped;
  for (const auto& a : log.accesses) {
    stopped.push_back(std::to_string(a.voice) + ":" + std::to_string(a.index) + "=" + std::to_string(a.value));
  }
  std::vector<std::string> expected;
  // Stop visits the voices from 19 down to 0, and each gets 3 in register 0 and then in register
  // 13.
  for (int voice = 19; voice >= 0; --voice) {
    expected.push_back(std::to_string(voice) + ":0=3");
    expected.push_back(std::to_string(voice) + ":13=3");
  }
  EXPECT_EQ(stopped, expected) << "all 20 active voices, voice control and ramp";
}

TEST_F(ReplayClockTest, FirstTickOnThe21stInterruptAndTheCardFromThe25th) {
  Load(NoteEveryRow());
  music.StartReplay();
  RegisterLog log;
  pc.gus().SetObserver(&log);
  // Through the 20th interrupt no row is read, so PatternRow keeps its starting 64.
  Interrupts(20);
  EXPECT_EQ(music.State().song.PatternRow, 64);
  Interrupts(1);
  EXPECT_EQ(music.State().song.PatternRow, 1) << "row 0 read on the 21st";
  EXPECT_EQ(music.State().channels[0].trigger, TriggerNote);
  // Interrupts 22 to 24 write nothing; the 25th runs the silence stage and the 26th runs the
  // update stage, which clears the trigger.
  Interrupts(3);
  EXPECT_TRUE(log.accesses.empty()) << "nothing reaches the card before the 4th interrupt after the tick";
  Interrupts(1);
  EXPECT_FALSE(log.accesses.empty()) << "silence stage";
  const size_t silence = log.accesses.size();
  Interrupts(1);
  EXPECT_GT(log.accesses.size(), silence) << "update stage";
  EXPECT_EQ(music.State().channels[0].trigger, TriggerNone);
  const size_t update = log.accesses.size();
  // That reaches interrupt 40; the next tick falls on the 41st, 20 after the first.
  Interrupts(14);
  EXPECT_EQ(log.accesses.size(), update) << "quiet until the next tick";
}

TEST_F(ReplayClockTest, TickIntervalsFollowTheTempo) {
  struct Case {
    const char* what;
    uint8_t command;
    uint8_t parameter;
    std::vector<unsigned> gaps;  // interrupts between the row reads after the first
  };
  // Ticks a second are tempo × 2 / 5, so tempo 255 gives 102, about 9.8 interrupts a tick, and
  // speed 3 puts rows 29 or 30 apart; the default speed 6 × 20 gives 120.
  const Case cases[] = {
      {"speed 6 at 50 ticks a second: 120 interrupts a row", 0x0, 0x00, {120, 120, 120, 120}},
      {"speed 1: 20", 0xF, 0x01, {20, 20, 20, 20}},
      {"speed 3 at 102 ticks a second: intervals of 9 and 10", 0xF, 0xFF, {29, 30, 29, 30}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ModuleBuilder module = NoteEveryRow(k.command, k.parameter);
    // Parameter 0xFF sets the tempo, so a second F command in channel 2 of row 0 sets speed 3.
    if (k.parameter == 0xFF) module.SetCell(0, 0, 2, {0x00, 0x00, 0x0F, 0x03});
    Load(module);
    music.StartReplay();
    const std::vector<unsigned> rows = RowInterrupts(600);
    ASSERT_GE(rows.size(), k.gaps.size() + 1);
    // Row 0 is read before its effects apply, so in every case the first read stays on the 21st
    // interrupt.
    EXPECT_EQ(rows[0], 21u);
    std::vector<unsigned> gaps;
    for (size_t r = 1; r <= k.gaps.size(); ++r) gaps.push_back(rows[r] - rows[r - 1]);
    EXPECT_EQ(gaps, k.gaps);
    music.StopReplay();
  }
}

TEST_F(ReplayClockTest, TempoSplitsTicksOverTwoNeighbouringIntervals) {
  struct Case {
    uint8_t tempo;
    unsigned shorter;
  };
  // About 1000 interrupts a second are split by the tick rate: tempo 128 gives 51.2 ticks, 19.5
  // interrupts, so 19 and 20; 150 gives 60 ticks and 16.7, so 16 and 17; 255 gives 9.8, so 9 and
  // 10.
  for (const Case& k : {Case{128, 19}, Case{150, 16}, Case{255, 9}}) {
    ModuleBuilder module = NoteEveryRow(0xF, k.tempo);
    module.SetCell(0, 0, 2, {0x00, 0x00, 0x0F, 0x01});  // one tick a row: rows mark the ticks
    Load(module);
    music.StartReplay();
    const std::vector<unsigned> rows = RowInterrupts(2000);
    std::set<unsigned> gaps;
    // The gaps start from the third read, which leaves out the interval right after the first
    // read.
    for (size_t r = 2; r < rows.size(); ++r) gaps.insert(rows[r] - rows[r - 1]);
    EXPECT_EQ(gaps, (std::set<unsigned>{k.shorter, k.shorter + 1})) << "tempo " << int{k.tempo};
    music.StopReplay();
  }
}

TEST_F(ReplayClockTest, Every55thInterruptGoesToTheOldHandler) {
  Load(NoteEveryRow());
  InstallOldHandler();
  music.StartReplay();
  std::vector<unsigned> handedOver;
  for (unsigned k = 1; k <= 230; ++k) {
    const unsigned before = oldHandlerEntries;
    music.TimerHandler();
    if (oldHandlerEntries != before) handedOver.push_back(k);
  }
  // Hand-overs follow the count of interrupts, every 55th, wherever the ticks fall.
  EXPECT_EQ(handedOver, (std::vector<unsigned>{55, 110, 165, 220}));
}

TEST_F(ReplayClockTest, OnTheTimelineTheHandlerRunsAbout1000TimesASecond) {
  Load(NoteEveryRow());
  InstallOldHandler();
  music.StartReplay();
  pc.timeline().AdvanceTo(pc.timeline().Now() + 11 * machine::kTicksPerSecond);
  // 1193182 / 1193 interrupts a second, less the rest of the slow period running when the divisor
  // was written; one in 55 handed over: about 18.18 a second.
  const uint64_t interrupts = pc.pit().FastIrqCount();
  // 11 × 1193182 / 1193 in integers is 11001, the upper bound; the lower bound allows 56 fewer.
  EXPECT_LE(interrupts, 11u * 1193182u / 1193u);
  EXPECT_GE(interrupts, 11u * 1193182u / 1193u - 56u);
  // With 11001 interrupts that makes 200 hand-overs, since the integer division drops the rest.
  EXPECT_EQ(oldHandlerEntries, interrupts / 55u);
  EXPECT_GT(music.State().song.PatternRow, 0);
  music.StopReplay();
}

TEST_F(ReplayClockTest, WithoutAModuleTheReplayRunsSilent) {
  music.InitSoundCard();
  music.SetSongDefaults();
  // No file of that name is written, so the replay starts with no module.
  music.LoadModule("missing.mod");
  music.StartReplay();
  RegisterLog log;
  pc.gus().SetObserver(&log);
  Interrupts(1000);
  EXPECT_EQ(music.State().song.PatternRow, 64) << "no row is read";
  for (const auto& a : log.accesses) {
    // Registers 0x00 (voice control) and 0x0A/0x0B (position) would mean that a voice is being
    // started or placed.
    EXPECT_FALSE(a.index == 0x00 || a.index == 0x0A || a.index == 0x0B) << "no voice is started or placed";
    if (a.index == 0x09) {
      // Every volume write is 0x4E20, the value idle voices get in the voice-stage tests, and
      // every frequency write is 0.
      EXPECT_EQ(a.value, 0x4E20);
    }
    if (a.index == 0x01) {
      EXPECT_EQ(a.value, 0);
    }
  }
  music.StopReplay();
}

}  // namespace
}  // namespace virdanix::music
