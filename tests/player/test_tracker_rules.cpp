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

#include "machine/GusCard.h"
#include "machine/Timeline.h"
#include "machine/VirtualTimeHost.h"
#include "music/TrackerEffects.h"
#include "music/VolumeTables.h"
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

// What a channel's card voice does halfway into a tick, after the voice stages.
struct Voice {
  uint8_t sample;   // the instrument whose sample data the voice is in, 0 for none
  uint32_t offset;  // bytes into that sample
  bool moving;
  uint16_t volume;  // the card's register, 0 for silence
  uint32_t pitch;   // the pitch the replay gives it: its frequency register alternates around it
};

// The replay after one tick.
struct Tick {
  uint16_t position;  // of the row read last
  uint16_t row;
  uint16_t tick;      // within the row (0 also on a delayed row's repeats)
  uint32_t tickStep;  // the clock's step from this tick on
  std::array<Channel, 4> channels;
  std::array<Voice, 4> voices;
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

constexpr uint16_t kVoiceLookMs = 10;

Voice VoiceOf(const machine::GusCard& card, const music::ReplayState& state, unsigned n) {
  using namespace machine::gus;
  const music::ModuleInfo& module = state.module;
  const GusVoice& voice = card.Voice(n);
  const uint32_t at = ((uint32_t{voice.Read(kPositionHigh)} << 16) | voice.Read(kPositionLow)) >> 9;
  Voice v{0, 0, (voice.Read(kVoiceControl) & (kStopped | kStop)) == 0, voice.Read(kVolume),
          state.channels[n].tracker.voicePitch};
  for (uint8_t i = 1; i <= music::kInstrumentCount; ++i) {
    const music::Instrument& instrument = module.InstrumentNumber(i);
    if (instrument.SampleLength != 0 && at >= instrument.DramAddress &&
        at <= instrument.DramAddress + instrument.SampleLength) {
      v.sample = i;
      v.offset = at - instrument.DramAddress;
    }
  }
  return v;
}

// Plays `ticks` ticks in virtual time, the card's voices moving as they do in a render.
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
  machine::Timeline& timeline = machine.pc.timeline();
  uint32_t rowsRead = 0;
  while (run.ticks.size() < ticks || state.clock.MsSinceTick < kVoiceLookMs) {
    timeline.AdvanceTo(timeline.NextIrq0());
    if (state.clock.MsSinceTick == kVoiceLookMs && !run.ticks.empty()) {
      timeline.RenderDue();
      for (unsigned n = 0; n < 4; ++n) run.ticks.back().voices[n] = VoiceOf(machine.pc.gus(), state, n);
    }
    if (state.clock.MsSinceTick != 0 || run.ticks.size() == ticks) continue;
    if (state.song.rowsRead != rowsRead) {
      rowsRead = state.song.rowsRead;
      run.rowsRead.emplace_back(state.song.lastRowPosition, state.song.lastRow);
    }
    Tick t{state.song.lastRowPosition, state.song.lastRow, state.song.tick, state.clock.TickStep, {}, {}};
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

// The sample a voice is heard playing, 0 when it is stopped or silent.
uint8_t Heard(const Voice& v) { return v.moving && v.volume > music::kSilence ? v.sample : 0; }

bool InRows(const Tick& t, Row from, Row to) {
  const Row at{t.position, t.row};
  return at >= from && at <= to;
}

// The test modules that play one way on the left and another on the right, meant to sound the same:
// from `from` to `to` the two channels' voices are heard playing the same sample (or the one `same`
// names for the right's) at the same pitch, or both nothing. A sample swap may come up to a
// millisecond after the end it waits for, so the position is not compared.
void ExpectSameVoices(const Run& run, size_t left, size_t right, Row from, Row to,
                      const std::function<uint8_t(uint8_t)>& same = [](uint8_t s) { return s; }) {
  for (const Tick& t : run.ticks) {
    if (!InRows(t, from, to)) continue;
    SCOPED_TRACE(testing::Message() << "row " << t.row << " tick " << t.tick);
    const uint8_t heard = Heard(t.voices[left]);
    EXPECT_EQ(heard, same(Heard(t.voices[right])));
    if (heard != 0) {
      EXPECT_EQ(t.voices[left].pitch, t.voices[right].pitch);
    }
  }
}

// What channel 0's voice is heard playing on given ticks.
struct HeardAt {
  uint16_t row;
  uint16_t tick;
  uint8_t sample;
};

void ExpectHeard(const Run& run, const std::vector<HeardAt>& expected, size_t channel = 0) {
  for (const HeardAt& e : expected) {
    const std::vector<const Tick*> row = run.TicksOfRow({0, e.row});
    ASSERT_GT(row.size(), e.tick) << "row " << e.row;
    EXPECT_EQ(Heard(row[e.tick]->voices[channel]), e.sample) << "row " << e.row << " tick " << e.tick;
  }
}

// Wherever the channel's voice is heard, the card plays the channel's volume exactly, also after a ramp.
void ExpectCardVolumes(const Run& run, size_t channel) {
  for (const Tick& t : run.ticks) {
    if (Heard(t.voices[channel]) == 0) continue;
    EXPECT_EQ(t.voices[channel].volume, music::TrackerVolumeTable()[t.channels[channel].volume])
        << "row " << t.row << " tick " << t.tick;
  }
}

uint16_t PeriodAfter(const Run& run, uint16_t row, size_t channel = 0) {
  const std::vector<const Tick*> ticks = run.TicksOfRow({0, row});
  return ticks.empty() ? 0 : ticks.back()->channels[channel].period;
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
    // An instrument without a note: its volume at once, its sample where the playing one's first
    // pass ends (row 10), its loop until the empty instrument 3's swap silences it at the loop's end.
    {"PTInstrSwap.mod", 6 * 24,
     [](const Run& run) {
       ASSERT_FALSE(run.TicksOfRow({0, 6}).empty());
       EXPECT_EQ(run.TicksOfRow({0, 5}).front()->channels[0].volume, 16);
       EXPECT_EQ(run.TicksOfRow({0, 6}).front()->channels[0].volume, 64);
       ExpectHeard(run, {{0, 0, 2}, {6, 0, 2}, {9, 5, 2}, {11, 0, 1}, {17, 5, 1}, {20, 0, 0}, {23, 0, 0}});
     }},
    // A swap from an empty instrument's note starts the new sample at once; one to the empty
    // instrument ends the sample where its first pass ends: as the notes of the one-shot on the right.
    {"PTSwapEmpty.mod", 6 * 32,
     [](const Run& run) { ExpectSameVoices(run, 0, 1, {0, 0}, {0, 31}, [](uint8_t s) { return s == 2 ? 1 : s; }); }},
    // From a one-shot to a looped sample at its end; to a one-shot, after a one-shot, silence.
    {"PTSwapNoLoop.mod", 6 * 64,
     [](const Run& run) {
       ExpectHeard(run, {{2, 0, 2}, {3, 3, 1}, {7, 5, 1}, {10, 0, 2}, {11, 3, 1}, {18, 0, 2}, {19, 3, 0},
                         {23, 5, 0}, {26, 0, 2}, {27, 3, 0}, {32, 3, 3}, {33, 3, 1}, {39, 5, 1}, {41, 3, 1},
                         {49, 0, 3}, {49, 3, 0}, {55, 5, 0}, {57, 3, 0}});
     }},
    // After a one-shot has ended, a looped sample swaps in at once, and a one-shot after a looped
    // sample plays from its start: the left's instrument numbers sound as the right's notes.
    {"PTStoppedSwap.mod", 6 * 7, [](const Run& run) { ExpectSameVoices(run, 0, 1, {0, 0}, {0, 6}); }},
    // A delayed note's instrument: its volume at the row's start, its sample from the playing loop's
    // end, before the note starts it again at tick 3; a one-shot after a one-shot ends in silence.
    {"InstrDelay.mod", 6 * 8 + 7 * 8,
     [](const Run& run) {
       EXPECT_EQ(run.TicksOfRow({0, 2}).front()->channels[0].volume, 16);
       ExpectHeard(run, {{0, 5, 0}, {2, 1, 2}, {2, 2, 2}, {5, 1, 3}, {6, 4, 3}, {11, 1, 0}, {11, 4, 0}, {11, 6, 5}});
       EXPECT_EQ(Triggers(run.TicksOfRow({0, 2}), 0), 1);
       EXPECT_TRUE(run.TicksOfRow({0, 2})[3]->channels[0].triggered);
       EXPECT_TRUE(run.TicksOfRow({0, 11})[5]->channels[0].triggered);
     }},
    // A swap keeps the old sample's finetune; one beside a tone portamento slides to the new one's,
    // and a sample that has ended swaps at once: the left's swaps sound as the right's notes.
    // (Row 20's note on the right sounds its new finetune at once, the left's portamento a tick later.)
    {"PortaSwapPT.mod", 6 * 37,
     [](const Run& run) {
       ExpectSameVoices(run, 0, 1, {0, 10}, {0, 19});
       ExpectSameVoices(run, 0, 1, {0, 21}, {0, 36});
     }},
    // The portamento's new instrument: its volume at once, its sample from the old loop's end; the
    // right, without an instrument, plays its sample on. An empty instrument silences the left.
    {"PortaSmpChange.mod", 6 + 6 * 9,
     [](const Run& run) {
       const Tick& row1 = *run.TicksOfRow({0, 1}).front();
       EXPECT_EQ(row1.channels[0].volume, 16);
       ExpectHeard(run, {{0, 5, 1}, {2, 0, 2}, {6, 0, 2}, {8, 0, 0}});
       ExpectHeard(run, {{1, 0, 1}, {2, 0, 1}, {6, 0, 1}}, 1);
     }},
    // A retrigger beside an instrument number swaps at once, keeping the finetune: as the notes of
    // instrument 4 (instrument 2's sample with the first one's finetune) on the right.
    {"InstrSwapRetrigger.mod", 15 * 12,
     [](const Run& run) { ExpectSameVoices(run, 0, 1, {0, 0}, {0, 11}, [](uint8_t s) { return s == 4 ? 2 : s; }); }},
    // The volume set beside an instrument number without a note stays for the note that follows, and
    // the card plays it.
    {"PTInstrVolume.mod", 6 * 4,
     [](const Run& run) {
       for (const Tick& t : run.ticks) {
         if (InRows(t, {0, 1}, {0, 3})) {
           EXPECT_EQ(t.channels[0].volume, t.channels[3].volume) << "row " << t.row;
         }
       }
       EXPECT_EQ(Triggers(run.TicksOfRow({0, 1}), 0), 1);
       ExpectCardVolumes(run, 0);
       ExpectCardVolumes(run, 3);
     }},
    // The offset is added before the note and again after it, also beside no note, and not beyond the
    // sample's end: the left's plain notes start where the right's offsets say.
    {"ptoffset.mod", 6 * 21,
     [](const Run& run) {
       for (const Tick& t : run.ticks) {
         if (!InRows(t, {0, 0}, {0, 20})) continue;
         EXPECT_EQ(Heard(t.voices[0]), Heard(t.voices[1])) << "row " << t.row;
         if (Heard(t.voices[0]) != 0) {
           EXPECT_EQ(t.voices[0].offset, t.voices[1].offset) << "row " << t.row;
         }
       }
     }},
    // Slides stop at 113 whatever the finetune, so B-3 slid up stays an octave over B-2.
    {"AmigaLimitsFinetune.mod", 6 * 40,
     [](const Run& run) {
       for (const Tick& t : run.ticks) EXPECT_EQ(t.channels[3].period * 2, t.channels[1].period) << "row " << t.row;
     }},
    // E5x beside a note tunes it; without one it sets the finetune the next note and a tone
    // portamento's target use; an instrument number sets its own.
    {"finetune.mod", 10 * 30,
     [](const Run& run) {
       constexpr size_t kFSharp3 = 30;
       for (uint16_t r = 1; r <= 16; ++r) EXPECT_EQ(PeriodAfter(run, r), music::FinetunePeriodTable[r - 1][kFSharp3]) << r;
       EXPECT_EQ(PeriodAfter(run, 17), music::FinetunePeriodTable[0][kFSharp3]);
       EXPECT_EQ(PeriodAfter(run, 18), music::FinetunePeriodTable[8][kFSharp3]);
       EXPECT_EQ(PeriodAfter(run, 20), music::FinetunePeriodTable[15][kFSharp3]);
       EXPECT_EQ(PeriodAfter(run, 21), music::FinetunePeriodTable[8][kFSharp3]);
       EXPECT_EQ(PeriodAfter(run, 25), music::FinetunePeriodTable[15][kFSharp3]);
       EXPECT_EQ(PeriodAfter(run, 29), music::FinetunePeriodTable[2][kFSharp3]);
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

// A note on a channel whose voice sounds starts at once at its volume, the note before going on,
// fading out, on the channel's fade voice (channel + 4): no hole before the note and no click where
// the old one stops; the fade voice rests again before the tick's middle.
TEST(TrackerRules, NoteTakesOverFromTheNoteBefore) {
  const std::filesystem::path module =
      std::filesystem::path(VIRDANIX_SOURCE_DIR) / ".." / "shared" / "mods" / "openmpt-tests" / "PTRetrigger.mod";
  if (!std::filesystem::exists(module)) GTEST_SKIP() << "no modules in ../shared/mods/openmpt-tests";
  using namespace machine::gus;
  constexpr uint16_t kVoiceStageMs = 5;
  machine::VirtualTimeHost host;
  const ModuleFolder folder(module);
  PlayMachine machine(host, folder, music::ReplayRules::kTracker);
  host.Attach(machine.pc);
  std::ostringstream err;
  ASSERT_TRUE(machine.Load(module.string(), err, true)) << err.str();
  machine.Start();
  const music::ReplayState& state = machine.music.State();
  machine::Timeline& timeline = machine.pc.timeline();
  const machine::GusCard& card = machine.pc.gus();
  const auto moving = [](const GusVoice& v) { return (v.Read(kVoiceControl) & (kStopped | kStop)) == 0; };
  int takeovers = 0;
  while (state.song.rowsRead < 5) {
    timeline.AdvanceTo(timeline.NextIrq0());
    if (state.clock.MsSinceTick == kVoiceLookMs) {
      timeline.RenderDue();
      EXPECT_FALSE(moving(card.Voice(4))) << "row " << state.song.lastRow << " tick " << state.song.tick;
    }
    if (state.clock.MsSinceTick != kVoiceStageMs - 1 || state.channels[0].trigger != music::TriggerNote) continue;
    timeline.AdvanceTo(timeline.NextIrq0() - 1);
    timeline.RenderDue();
    const uint16_t before = card.Voice(0).Read(kVolume);
    const bool sounding = moving(card.Voice(0)) && before > music::kSilence;
    timeline.AdvanceTo(timeline.NextIrq0());
    ASSERT_EQ(state.clock.MsSinceTick, kVoiceStageMs);
    if (!sounding) continue;
    SCOPED_TRACE(testing::Message() << "row " << state.song.lastRow << " tick " << state.song.tick);
    ++takeovers;
    EXPECT_EQ(before, music::TrackerVolumeTable()[state.channels[0].lastVolume]);
    EXPECT_EQ(card.Voice(0).Read(kVolume), music::TrackerVolumeTable()[state.channels[0].volume]);
    EXPECT_TRUE(moving(card.Voice(4)));
    EXPECT_EQ(card.Voice(4).Read(kVolume), before);
  }
  EXPECT_GT(takeovers, 0);
}

}  // namespace
}  // namespace virdanix::player
