// The effects on a row's own tick and on the ticks after it.
#include <gtest/gtest.h>

#include "ReplayFixture.h"
#include "music/RowEffects.h"

namespace virdanix::music {
namespace {

using testing::MakeCell;
using testing::MakeReplayState;
using testing::PlayRow;

// A channel playing instrument 1 (finetune 0) at the given period.
ChannelState& Playing(ReplayState& state, uint16_t period) {
  ChannelState& c = state.channels[0];
  DecodeCell(state, c, MakeCell(1, 428, 0, 0));
  c.period = period;
  c.frequency = state.PeriodFreqTable[period];
  c.trigger = TriggerNone;
  return c;
}

std::vector<uint16_t> Frequencies(const ReplayState& state, std::initializer_list<uint16_t> periods) {
  std::vector<uint16_t> out;
  for (uint16_t p : periods) out.push_back(state.PeriodFreqTable[p]);
  return out;
}

TEST(RowEffects, RememberedSpeedsAndDepths) {
  struct Case {
    const char* what;
    uint8_t command;
    uint8_t first;
    uint8_t second;
    uint8_t parameter;
  };
  const Case cases[] = {
      {"300 after 305 slides by 5", 0x3, 0x05, 0x00, 0x05},
      {"400 after 4A3 keeps both", 0x4, 0xA3, 0x00, 0xA3},
      {"4F0 after 40F takes the new speed", 0x4, 0x0F, 0xF0, 0xFF},
      {"402 after 4A3 keeps the speed", 0x4, 0xA3, 0x02, 0xA2},
  };
  for (const Case& k : cases) {
    ReplayState state = MakeReplayState();
    ChannelState& c = Playing(state, 428);
    DecodeCell(state, c, MakeCell(0, 0, k.command, k.first));
    DecodeCell(state, c, MakeCell(0, 0, k.command, k.second));
    EXPECT_EQ(c.parameter, k.parameter) << k.what;
  }
}

TEST(RowEffects, ArpeggioPeriodsFromTheCurrentPeriod) {
  struct Case {
    uint16_t period;
    uint8_t finetune;
    std::array<uint16_t, 3> periods;
  };
  const Case cases[] = {
      {428, 0, {428, 360, 285}},
      {120, 0, {120, 113, 113}},
      {810, 0, {856, 720, 570}},  // between notes: the lower note
      {907, 8, {907, 762, 604}},  // above 856: note 0 of its row
  };
  for (const Case& k : cases) {
    ReplayState state = MakeReplayState();
    ChannelState& c = Playing(state, k.period);
    c.finetuneRow = k.finetune;
    DecodeCell(state, c, MakeCell(0, 0, 0x0, 0x37));
    EXPECT_EQ(c.arpPeriods, k.periods) << "period " << k.period;
  }
}

TEST(RowEffects, SampleOffsetStaysInsideTheSample) {
  struct Case {
    uint16_t sampleEnd;
    uint8_t parameter;
    uint16_t offset;
  };
  for (const Case& k : {Case{1000, 0x04, 999}, Case{1000, 0x03, 768}, Case{1000, 0x00, 0},
                        Case{0, 0x04, 0}, Case{0, 0x00, 0}, Case{0xFFFF, 0xFF, 0xFF00}}) {
    ReplayState state = MakeReplayState();
    ChannelState& c = Playing(state, 428);
    c.sampleEnd = k.sampleEnd;
    DecodeCell(state, c, MakeCell(0, 0, 0x9, k.parameter));
    EXPECT_EQ(c.sampleOffset, k.offset) << "end " << k.sampleEnd << " parameter " << int{k.parameter};
  }
}

TEST(RowEffects, VolumeSettings) {
  struct Case {
    uint8_t command;
    uint8_t parameter;
    uint16_t before;
    uint16_t after;
  };
  const Case cases[] = {{0xC, 0x40, 10, 63}, {0xC, 0x3F, 10, 63}, {0xC, 0x00, 10, 0}, {0xC, 0xFF, 10, 63},
                        {0xE, 0xA5, 60, 63}, {0xE, 0xA2, 10, 12}, {0xE, 0xB5, 3, 0},  {0xE, 0xB2, 10, 8}};
  for (const Case& k : cases) {
    ReplayState state = MakeReplayState();
    ChannelState& c = Playing(state, 428);
    c.volume = k.before;
    DecodeCell(state, c, MakeCell(0, 0, k.command, k.parameter));
    EXPECT_EQ(c.volume, k.after) << std::hex << int{k.command} << " " << int{k.parameter};
    EXPECT_EQ(c.lastVolume, k.before);
  }
}

TEST(RowEffects, PatternBreakReadsTwoDecimalDigits) {
  struct Case {
    uint8_t parameter;
    uint16_t row;
  };
  for (const Case& k : {Case{0x32, 32}, Case{0x0A, 10}, Case{0x99, 63}, Case{0x5F, 63}, Case{0x5E, 63},
                        Case{0x63, 63}, Case{0x00, 0}, Case{0x1F, 25}}) {
    ReplayState state = MakeReplayState();
    state.song.PatternRow = 5;
    state.song.OrderPosition = 3;
    DecodeCell(state, state.channels[0], MakeCell(0, 0, 0xD, k.parameter));
    EXPECT_EQ(state.song.BreakRow, k.row) << std::hex << int{k.parameter};
    EXPECT_EQ(state.song.PatternRow, 63);
    EXPECT_EQ(state.song.OrderPosition, 3);
  }
}

TEST(RowEffects, JumpAndBreakInOneRowCombine) {
  ReplayState state = MakeReplayState();
  state.module.SongLength = 8;
  for (uint8_t i = 0; i < 8; ++i) state.module.OrderTable[i] = static_cast<uint8_t>(7 - i);
  state.song.PatternRow = 20;
  state.song.OrderPosition = 1;
  // Channel 1 breaks to row 16, channel 2 jumps to position 5, channel 3 breaks again to row 10.
  DecodeCell(state, state.channels[1], MakeCell(0, 0, 0xD, 0x16));
  DecodeCell(state, state.channels[2], MakeCell(0, 0, 0xB, 0x05));
  DecodeCell(state, state.channels[3], MakeCell(0, 0, 0xD, 0x10));
  state.song.PatternRow = static_cast<uint16_t>(state.song.PatternRow + 1);
  EXPECT_EQ(state.song.PatternRow, 64);
  StartNextPattern(state);
  EXPECT_EQ(state.song.RowPointer, (2u * 64u + 10u) * 16u) << "pattern 2 at position 5, from row 10";
  EXPECT_EQ(state.song.PatternRow, 10);
  EXPECT_EQ(state.song.OrderPosition, 6);
}

TEST(RowEffects, SpeedOrTempo) {
  struct Case {
    uint8_t parameter;
    uint16_t speed;
    uint32_t tickStep;
  };
  const uint32_t start = 0x0CCCCCCC;
  for (const Case& k : {Case{0x00, 6, start}, Case{0x01, 1, start}, Case{0x1F, 31, start},
                        Case{0x20, 6, 0x03126E97}, Case{125, 6, 0x0CCCCCCC}, Case{126, 6, 0x0CCCCCCC},
                        Case{128, 6, 0x0D0E5604}, Case{150, 6, 0x0F5C28F5}, Case{255, 6, 0x1A1CAC08}}) {
    ReplayState state = MakeReplayState();
    state.clock.TickStep = start;
    state.clock.TickAccumulator = 12345;
    state.song.TickCountdown = 6;
    DecodeCell(state, state.channels[0], MakeCell(0, 0, 0xF, k.parameter));
    EXPECT_EQ(state.song.Speed, k.speed) << int{k.parameter};
    EXPECT_EQ(state.song.TickCountdown, k.speed) << int{k.parameter};
    EXPECT_EQ(state.clock.TickStep, k.tickStep) << int{k.parameter};
    EXPECT_EQ(state.clock.TickAccumulator, 12345u);
  }
}

TEST(RowEffects, FineSlidesStopAtTheRowsLimitsAndWaitForTheNextFrequency) {
  struct Case {
    uint8_t parameter;
    uint16_t period;
    uint16_t finetune;
    uint16_t after;
  };
  const Case cases[] = {{0x13, 114, 0, 113}, {0x13, 0, 0, 113},   {0x13, 428, 0, 425},
                        {0x1F, 115, 7, 108}, {0x23, 855, 0, 856}, {0x2F, 900, 8, 907}};
  for (const Case& k : cases) {
    ReplayState state = MakeReplayState();
    ChannelState& c = Playing(state, k.period);
    c.finetuneRow = k.finetune;
    const uint16_t frequency = c.frequency;
    DecodeCell(state, c, MakeCell(0, 0, 0xE, k.parameter));
    EXPECT_EQ(c.period, k.after) << std::hex << int{k.parameter} << std::dec << " on " << k.period;
    EXPECT_EQ(c.frequency, frequency) << "the new period sounds only from the next computed frequency";
  }
}

TEST(TickEffects, ArpeggioCyclesThroughItsThreeNotes) {
  ReplayState state = MakeReplayState();
  ChannelState& c = state.channels[0];
  EXPECT_EQ(PlayRow(state, c, MakeCell(1, 428, 0x0, 0x37)), Frequencies(state, {428, 360, 285, 428, 360, 285}));
  // Without a note the row's own tick keeps whatever frequency the channel had.
  EXPECT_EQ(PlayRow(state, c, MakeCell(0, 0, 0x0, 0x37)), Frequencies(state, {285, 360, 285, 428, 360, 285}));
}

TEST(TickEffects, SlidesAndPortamentoStopAtTheirLimits) {
  struct Case {
    const char* what;
    uint16_t finetune;
    uint16_t period;
    uint16_t target;
    Cell cell;
    std::vector<uint16_t> periods;  // after the row's tick and each of the five others
  };
  const Case cases[] = {
      {"slide up stops at B-3", 0, 125, 0, MakeCell(0, 0, 0x1, 5), {125, 120, 115, 113, 113, 113}},
      {"slide up at finetune +7", 7, 112, 0, MakeCell(0, 0, 0x1, 3), {112, 109, 108, 108, 108, 108}},
      {"slide up from a cut note", 0, 0, 0, MakeCell(0, 0, 0x1, 1), {0, 113, 113, 113, 113, 113}},
      {"slide down stops at C-1", 0, 840, 0, MakeCell(0, 0, 0x2, 8), {840, 848, 856, 856, 856, 856}},
      {"slide down at finetune -8", 8, 900, 0, MakeCell(0, 0, 0x2, 0xFF), {900, 907, 907, 907, 907, 907}},
      {"portamento up to its target", 0, 400, 428, MakeCell(0, 0, 0x3, 20), {400, 420, 428, 428, 428, 428}},
      {"portamento down to its target", 0, 20, 10, MakeCell(0, 0, 0x3, 0xFF), {20, 10, 10, 10, 10, 10}},
  };
  for (const Case& k : cases) {
    ReplayState state = MakeReplayState();
    ChannelState& c = Playing(state, k.period);
    c.finetuneRow = k.finetune;
    c.targetPeriod = k.target;
    DecodeCell(state, c, k.cell);
    std::vector<uint16_t> periods = {c.period};
    for (int tick = 1; tick < 6; ++tick) {
      EffectTick(state);
      periods.push_back(c.period);
      EXPECT_EQ(c.frequency, state.PeriodFreqTable[c.period]) << k.what;
    }
    EXPECT_EQ(periods, k.periods) << k.what;
  }
}

TEST(TickEffects, PortamentoTargetFromANoteWithEffect3) {
  ReplayState state = MakeReplayState();
  ChannelState& c = Playing(state, 400);
  const auto frequencies = PlayRow(state, c, MakeCell(0, 428, 0x3, 20));
  EXPECT_EQ(frequencies, Frequencies(state, {400, 420, 428, 428, 428, 428}));
}

TEST(TickEffects, VibratoMovesTheFrequencyNotThePeriod) {
  ReplayState state = MakeReplayState();
  ChannelState& c = Playing(state, 428);
  DecodeCell(state, c, MakeCell(0, 0, 0x4, 0x48));
  EffectTick(state);
  EXPECT_EQ(c.vibratoPos, 16);
  EXPECT_EQ(c.frequency, state.PeriodFreqTable[428 - 6]) << "sine 98 at depth 8 lowers the period by 6";
  EXPECT_EQ(c.period, 428);
  for (int tick = 0; tick < 7; ++tick) EffectTick(state);
  EXPECT_EQ(c.vibratoPos, 128);
  EXPECT_EQ(c.frequency, state.PeriodFreqTable[428]);
  EffectTick(state);
  EXPECT_EQ(c.frequency, state.PeriodFreqTable[428 + 6]) << "the second half raises the period";
  // An empty row keeps the displaced frequency; a row with C sets it from the period again.
  DecodeCell(state, c, MakeCell(0, 0, 0x0, 0x00));
  EXPECT_EQ(c.frequency, state.PeriodFreqTable[428 + 6]);
  DecodeCell(state, c, MakeCell(0, 0, 0xC, 0x20));
  EXPECT_EQ(c.frequency, state.PeriodFreqTable[428]);
}

TEST(TickEffects, VibratoAfterANoteCutSoundsARowLimit) {
  struct Case {
    uint8_t parameter;
    uint16_t period;
  };
  // Depth 8: a displacement subtracted from period 0 wraps to the upper limit; depth 0 gives the lower.
  for (const Case& k : {Case{0x48, 856}, Case{0x40, 113}}) {
    ReplayState state = MakeReplayState();
    ChannelState& c = Playing(state, 0);
    DecodeCell(state, c, MakeCell(0, 0, 0x4, k.parameter));
    EffectTick(state);
    EXPECT_EQ(c.frequency, state.PeriodFreqTable[k.period]) << std::hex << int{k.parameter};
  }
}

TEST(TickEffects, VolumeSlides) {
  struct Case {
    const char* what;
    uint8_t command;
    uint8_t parameter;
    uint16_t before;
    uint16_t after;
  };
  const Case cases[] = {
      {"A0F to the floor", 0xA, 0x0F, 10, 0},   {"A10 at the ceiling", 0xA, 0x10, 63, 63},
      {"A11 takes only the up nibble", 0xA, 0x11, 20, 21}, {"A03 down", 0xA, 0x03, 20, 17},
      {"511 cancels out", 0x5, 0x11, 20, 20},   {"611 cancels out", 0x6, 0x11, 20, 20},
      {"5F0 stops at 63", 0x5, 0xF0, 60, 63},   {"60F stops at 0", 0x6, 0x0F, 5, 0},
      {"531 slides by both", 0x5, 0x31, 20, 22},
  };
  for (const Case& k : cases) {
    ReplayState state = MakeReplayState();
    ChannelState& c = Playing(state, 428);
    c.volume = k.before;
    c.targetPeriod = 428;
    DecodeCell(state, c, MakeCell(0, 0, k.command, k.parameter));
    EffectTick(state);
    EXPECT_EQ(c.volume, k.after) << k.what;
    EXPECT_EQ(c.lastVolume, k.before) << k.what;
  }
}

TEST(TickEffects, CombinedEffectsUseTheRememberedPortamentoAndVibrato) {
  ReplayState state = MakeReplayState();
  ChannelState& c = Playing(state, 400);
  DecodeCell(state, c, MakeCell(0, 428, 0x3, 7));
  EffectTick(state);
  EXPECT_EQ(c.period, 407);
  DecodeCell(state, c, MakeCell(0, 0, 0x5, 0x00));
  EffectTick(state);
  EXPECT_EQ(c.period, 414) << "effect 5 slides at the remembered speed";

  DecodeCell(state, c, MakeCell(0, 0, 0x4, 0x48));
  DecodeCell(state, c, MakeCell(0, 0, 0x6, 0x00));
  EffectTick(state);
  EXPECT_EQ(c.vibratoPos, 16);
  EXPECT_EQ(c.frequency, state.PeriodFreqTable[414 - 6]) << "effect 6 vibrates with the remembered 48h";
}

TEST(TickEffects, RetriggerCutAndDelayFireOnTheirTick) {
  struct Case {
    const char* what;
    Cell cell;
    std::vector<uint16_t> triggers;  // trigger after each of the five in-between ticks
    uint16_t period;                 // after the row
  };
  const uint16_t N = TriggerNote;
  const Case cases[] = {
      {"E92 restarts on the 2nd and 4th tick", MakeCell(0, 0, 0xE, 0x92), {0, N, 0, N, 0}, 428},
      {"E90 never fires", MakeCell(0, 0, 0xE, 0x90), {0, 0, 0, 0, 0}, 428},
      {"E96 at speed 6 never fires", MakeCell(0, 0, 0xE, 0x96), {0, 0, 0, 0, 0}, 428},
      {"EC2 cuts on the 2nd tick", MakeCell(0, 0, 0xE, 0xC2), {0, 0, 0, 0, 0}, 0},
      {"EC0 never cuts", MakeCell(0, 0, 0xE, 0xC0), {0, 0, 0, 0, 0}, 428},
      {"ED3 with a note starts it on the 3rd", MakeCell(0, 508, 0xE, 0xD3), {0, 0, N, 0, 0}, 508},
      {"ED2 without a note restarts the last", MakeCell(0, 0, 0xE, 0xD2), {0, N, 0, 0, 0}, 428},
      {"ED0 never starts its note", MakeCell(0, 508, 0xE, 0xD0), {0, 0, 0, 0, 0}, 428},
  };
  for (const Case& k : cases) {
    ReplayState state = MakeReplayState();
    ChannelState& c = Playing(state, 428);
    c.targetPeriod = 428;
    c.vibratoPos = 9;
    DecodeCell(state, c, k.cell);
    std::vector<uint16_t> triggers;
    for (int tick = 1; tick < 6; ++tick) {
      EffectTick(state);
      triggers.push_back(c.trigger);
      c.trigger = TriggerNone;  // the update stage clears it after each tick
    }
    EXPECT_EQ(triggers, k.triggers) << k.what;
    EXPECT_EQ(c.period, k.period) << k.what;
    EXPECT_EQ(c.frequency, state.PeriodFreqTable[k.period]) << k.what;
  }
}

TEST(TickEffects, EmptyEffectLeavesTheChannelAlone) {
  ReplayState state = MakeReplayState();
  ChannelState& c = Playing(state, 428);
  c.frequency = 300;
  DecodeCell(state, c, MakeCell(0, 0, 0, 0));
  for (int tick = 1; tick < 6; ++tick) EffectTick(state);
  EXPECT_EQ(c.frequency, 300);
  EXPECT_EQ(c.tickCount, 5);
  EXPECT_EQ(c.arpStep, 2);
}

}  // namespace
}  // namespace virdanix::music
