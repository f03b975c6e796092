// The tracker rules against the test modules of ../shared/mods/openmpt-tests, one row a module: each
// module tests one behaviour of the 4-channel Amiga tracker (00_README.txt there describes them), and
// the row checks the events that show it, from the replay's state tick by tick, not the mixed sound.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "machine/Pit.h"
#include "machine/VirtualTimeHost.h"
#include "music/TrackerEffects.h"
#include "player/ModuleFolder.h"
#include "player/PlayMachine.h"

namespace virdanix::player {
namespace {

struct Channel {
  uint16_t period;
  uint16_t frequency;
  uint16_t volume;
  bool triggered;
};

// The replay after one tick.
struct Tick {
  uint16_t position;  // of the row read last
  uint16_t row;
  uint16_t tick;      // within the row (0 also on a delayed row's repeats)
  uint32_t tickStep;  // the clock's step from this tick on
  std::array<Channel, 4> channels;
};

using Row = std::pair<uint16_t, uint16_t>;  // order position, row

struct Run {
  std::vector<Tick> ticks;
  std::vector<Row> rowsRead;
  music::ReplayState state;  // for its tables

  std::vector<const Tick*> TicksOfRow(Row row) const {
    std::vector<const Tick*> found;
    for (const Tick& t : ticks) {
      if (t.position == row.first && t.row == row.second) found.push_back(&t);
    }
    return found;
  }
};

Run Play(const std::filesystem::path& module, size_t ticks) {
  Run run;
  machine::VirtualTimeHost host;
  const ModuleFolder folder(module);
  PlayMachine machine(host, folder, music::ReplayRules::kTracker);
  host.Attach(machine.pc);
  std::ostringstream err;
  EXPECT_TRUE(machine.Load(module.string(), err, true)) << err.str();
  machine.Start();
  const music::ReplayState& state = machine.music.State();
  uint32_t rowsRead = 0;
  while (run.ticks.size() < ticks) {
    machine.pc.pit().TakeIrq();
    machine.pc.RaiseIrq(0);
    if (state.clock.MsSinceTick != 0) continue;
    if (state.song.rowsRead != rowsRead) {
      rowsRead = state.song.rowsRead;
      run.rowsRead.emplace_back(state.song.lastRowPosition, state.song.lastRow);
    }
    Tick t{state.song.lastRowPosition, state.song.lastRow, state.song.tick, state.clock.TickStep, {}};
    for (size_t n = 0; n < t.channels.size(); ++n) {
      const music::ChannelState& c = state.channels[n];
      t.channels[n] = {c.period, c.frequency, c.volume, c.trigger == music::TriggerNote};
    }
    run.ticks.push_back(t);
  }
  run.state = state;
  return run;
}

struct RuleCase {
  const char* module;
  size_t ticks;  // how far to play
  std::function<void(const Run&)> check;
};

void ExpectRowsFrom(const Run& run, const std::vector<Row>& expected) {
  ASSERT_GE(run.rowsRead.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(run.rowsRead[i], expected[i]) << "row read " << i;
  }
}

int Triggers(const std::vector<const Tick*>& ticks, size_t channel) {
  int count = 0;
  for (const Tick* t : ticks) count += t->channels[channel].triggered ? 1 : 0;
  return count;
}

const RuleCase kCases[] = {
    // EE2 beside D00: the row plays three times, then the break's target row is passed over.
    {"DelayBreak.mod", 200, [](const Run& run) { ExpectRowsFrom(run, {{0, 0}, {0, 1}, {1, 1}}); }},
    // D16 D08 B01 on one row: the B resets the row the Ds chose.
    {"PatternJump.mod", 20, [](const Run& run) { ExpectRowsFrom(run, {{0, 0}, {1, 0}}); }},
    // The break out of the loop keeps its count: the second time round, E61 plays on.
    {"PatLoop-Break.mod", 200,
     [](const Run& run) {
       ExpectRowsFrom(run, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {0, 4}, {0, 5}, {0, 0}, {0, 1}, {0, 2}, {0, 3},
                            {1, 0}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}});
     }},
    // A tempo set on a row takes effect from the row's next tick.
    {"TempoChange.mod", 20,
     [](const Run& run) {
       const std::vector<const Tick*> row0 = run.TicksOfRow({0, 0});
       ASSERT_GE(row0.size(), 2u);
       EXPECT_EQ(row0[0]->tickStep, music::TrackerTickStep(125));
       EXPECT_EQ(row0[1]->tickStep, music::TrackerTickStep(0x20));
     }},
    // Repeats of a delayed row run its note delay and its fine slides again; of two EE on a row the
    // later channel's counts (EE4 after EEF: 5 times, EE8 after EEF: 9 times).
    {"PatternDelaysRetrig.mod", 200,
     [](const Run& run) {
       EXPECT_EQ(Triggers(run.TicksOfRow({0, 0}), 0), 5);
       const std::vector<const Tick*> row1 = run.TicksOfRow({0, 1});
       ASSERT_FALSE(row1.empty());
       EXPECT_EQ(row1.back()->channels[0].period, 160 + 9 * 2);
       const std::vector<const Tick*> row2 = run.TicksOfRow({0, 2});
       ASSERT_FALSE(row2.empty());
       EXPECT_EQ(row2.back()->channels[0].volume, 0);
     }},
    // Vibrato leaves the row's own tick undisplaced, and moves the pitch on the others.
    {"VibratoReset.mod", 60,
     [](const Run& run) {
       for (uint16_t r = 1; r < 4; ++r) {
         const std::vector<const Tick*> row = run.TicksOfRow({0, r});
         ASSERT_GE(row.size(), 2u);
         EXPECT_EQ(row[0]->channels[0].frequency, run.state.FrequencyOf(row[0]->channels[0].period)) << "row " << r;
         EXPECT_NE(row[1]->channels[0].frequency, run.state.FrequencyOf(row[1]->channels[0].period)) << "row " << r;
       }
     }},
    // E9A at speed 24: with a note, at ticks 10 and 20 after the note's own start; without, at 0, 10, 20.
    {"PTRetrigger.mod", 24 * 5,
     [](const Run& run) {
       EXPECT_EQ(Triggers(run.TicksOfRow({0, 2}), 0), 3);
       const std::vector<const Tick*> row3 = run.TicksOfRow({0, 3});
       ASSERT_EQ(row3.size(), 24u);
       for (uint16_t tick = 0; tick < 24; ++tick) {
         EXPECT_EQ(row3[tick]->channels[0].triggered, tick % 10 == 0) << "tick " << tick;
       }
     }},
    // An arpeggio past B-3 wraps: one note above sounds period 0, two above the next finetune's C-1.
    {"ArpWraparound.mod", 24,
     [](const Run& run) {
       const std::vector<const Tick*> row0 = run.TicksOfRow({0, 0});
       ASSERT_GE(row0.size(), 2u);
       EXPECT_EQ(row0[1]->channels[0].frequency, 0);
       const std::vector<const Tick*> row2 = run.TicksOfRow({0, 2});
       ASSERT_GE(row2.size(), 2u);
       EXPECT_EQ(row2[1]->channels[0].frequency, run.state.FrequencyOf(music::FinetunePeriodTable[1][0]));
     }},
    // A note delayed beyond the row is not started; the next row, without a note, sounds its pitch
    // on the voice that plays on.
    {"NoteDelay-NextRow.mod", 40,
     [](const Run& run) {
       EXPECT_EQ(Triggers(run.TicksOfRow({0, 5}), 0), 0);
       const std::vector<const Tick*> row6 = run.TicksOfRow({0, 6});
       ASSERT_FALSE(row6.empty());
       EXPECT_EQ(Triggers(row6, 0), 0);
       EXPECT_EQ(row6.back()->channels[0].frequency, run.state.FrequencyOf(381));
     }},
    // A new note without a portamento keeps the unfinished target: the 308 after it slides to 214.
    {"PortaTarget.mod", 6 * 12,
     [](const Run& run) {
       const std::vector<const Tick*> row11 = run.TicksOfRow({0, 11});
       ASSERT_FALSE(row11.empty());
       EXPECT_EQ(row11.back()->channels[0].period, 214);
     }},
};

TEST(TrackerRules, OpenmptTestModules) {
  const std::filesystem::path mods =
      std::filesystem::path(VIRDANIX_SOURCE_DIR) / ".." / "shared" / "mods" / "openmpt-tests";
  if (!std::filesystem::exists(mods)) GTEST_SKIP() << "no modules in ../shared/mods/openmpt-tests";
  for (const RuleCase& c : kCases) {
    SCOPED_TRACE(c.module);
    c.check(Play(mods / c.module, c.ticks));
  }
}

}  // namespace
}  // namespace virdanix::player
