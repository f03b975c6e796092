// Walking the order table and decoding cells into the channel records.
#include <gtest/gtest.h>

#include "ReplayFixture.h"

namespace virdanix::music {
namespace {

using testing::MakeCell;
using testing::MakeReplayState;

// Here position n holds pattern n, and a 4-channel pattern is 64 rows × 16 bytes, so RowPointer is
// the position × 1024. The cases show the rule: a position at or past the song length, or position
// 128 even when the length is above 128, restarts at RestartPosition. There 120 and 127 mean 0,
// while 119 is taken as it is. A restart always counts as a wrap, and so does a move to a position
// at or before the last one played.
TEST(StartNextPattern, RestartRuleAfterTheLastPosition) {
  struct Case {
    const char* what;
    uint8_t songLength;
    uint8_t restart;
    uint16_t orderPosition;
    uint16_t playedPosition;
    uint16_t lastPlayed;  // the position of the pattern playing before
    bool wrapped;
  };
  const Case cases[] = {
      {"inside the song", 4, 0, 2, 2, 1, false},
      {"past the end, restart 1", 4, 1, 4, 1, 3, true},
      {"restart 127 means 0", 4, 127, 4, 0, 3, true},
      {"restart 120 means 0", 4, 120, 4, 0, 3, true},
      {"restart 119 is taken even beyond the song", 4, 119, 4, 119, 3, true},
      {"restart at or past the length replays it", 3, 3, 4, 3, 3, true},
      {"song length 0 always restarts", 0, 2, 0, 2, 2, true},
      {"a jump beyond the song restarts", 4, 0, 200, 0, 2, true},
      {"a jump back inside the song wraps", 4, 0, 1, 1, 3, true},
      {"a jump to the playing position wraps", 4, 0, 2, 2, 2, true},
      {"a jump forward does not wrap", 8, 0, 6, 6, 2, false},
      {"song length above 128 is bounded by the order table", 200, 5, 128, 5, 127, true},
      {"song length above 128 plays the whole table", 200, 5, 127, 127, 126, false},
  };
  for (const Case& k : cases) {
    ReplayState state = MakeReplayState();
    state.module.SongLength = k.songLength;
    state.module.RestartPosition = k.restart;
    for (uint8_t i = 0; i < kOrderCount; ++i) state.module.OrderTable[i] = i;
    state.song.OrderPosition = k.orderPosition;
    // One pattern has already started, because the start of the first pattern never counts as a
    // wrap, as the next test shows.
    state.song.patternsStarted = 1;
    state.song.lastPlayedPosition = k.lastPlayed;
    StartNextPattern(state);
    EXPECT_EQ(state.song.RowPointer, k.playedPosition * 64u * 16u) << k.what;
    // OrderPosition ends one past the position played, ready for the next change.
    EXPECT_EQ(state.song.OrderPosition, k.playedPosition + 1) << k.what;
    EXPECT_EQ(state.song.orderWraps, k.wrapped ? 1u : 0u) << k.what;
  }
}

TEST(StartNextPattern, APassEndsAtTheFirstWrapAfterTheFirstPattern) {
  ReplayState state = MakeReplayState();
  state.module.SongLength = 0;  // every pattern change restarts, the first one too
  std::vector<uint32_t> wraps;
  for (int change = 0; change < 3; ++change) {
    // Each call counts in patternsStarted, but the first call's restart adds no wrap, which gives
    // 0, 1, 2.
    StartNextPattern(state);
    wraps.push_back(state.song.orderWraps);
  }
  EXPECT_EQ(wraps, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(state.song.patternsStarted, 3u);
}

// A pattern takes 256 bytes a channel and a row 4 bytes a channel: with 4 channels 3 × 1024 + 10 ×
// 16 = 3232, with 8 channels 6144 + 320 = 6464.
TEST(StartNextPattern, StartsAtTheBreakRow) {
  for (const unsigned channels : {4u, 8u}) {
    ReplayState state = MakeReplayState();
    state.module.ChannelCount = static_cast<uint16_t>(channels);
    state.module.SongLength = 2;
    state.module.OrderTable = {0, 3};
    // Position 1 holds pattern 3.
    state.song.OrderPosition = 1;
    state.song.BreakRow = 10;
    StartNextPattern(state);
    EXPECT_EQ(state.song.RowPointer, 3u * 256u * channels + 10u * 4u * channels) << channels << " channels";
    EXPECT_EQ(state.song.PatternRow, 10);
    // The break row is used once and then cleared.
    EXPECT_EQ(state.song.BreakRow, 0);
  }
}

TEST(DecodeCell, InstrumentWithoutNoteResetsVolumeOnly) {
  ReplayState state = MakeReplayState();
  ChannelState& c = state.channels[0];
  // Instrument 1 at period 428 comes first, so the switch to instrument 2 has a previous
  // instrument and a period.
  DecodeCell(state, c, MakeCell(1, 428, 0, 0));
  // Volume and trigger are set by hand so that the second cell's effect on them shows.
  c.volume = 10;
  c.trigger = TriggerNone;
  DecodeCell(state, c, MakeCell(2, 0, 0, 0));
  EXPECT_EQ(c.volume, 63) << "default volume 64 is limited";
  // lastVolume takes the 10 the channel had before the cell, while volume takes the new
  // instrument's default.
  EXPECT_EQ(c.lastVolume, 10);
  EXPECT_EQ(c.trigger, TriggerInstrument);
  // Without a note, the period and its table frequency 276 stay from the first cell.
  EXPECT_EQ(c.period, 428);
  EXPECT_EQ(c.frequency, 276);
  EXPECT_EQ(c.instrument, 2);
  EXPECT_EQ(c.prevInstrument, 1);
  EXPECT_EQ(c.sampleStart, 3001u);
  EXPECT_EQ(c.voiceMode, 0x08);
  EXPECT_EQ(c.sampleEnd, 300) << "a looping instrument ends at its loop's end";
}

TEST(DecodeCell, NoteTriggerByCommand) {
  struct Case {
    const char* what;
    uint8_t instrument;
    uint8_t command;
    uint8_t parameter;
    uint16_t trigger;
    uint16_t period;
  };
  // Channel before the cell: instrument 1, period 508, frequency 233, target 508.
  const Case cases[] = {
      {"plain note", 0, 0x0, 0x00, TriggerNote, 428},
      {"note with a speed change", 1, 0xF, 0x03, TriggerNote, 428},
      {"tone portamento keeps the note as target only", 0, 0x3, 0x05, TriggerNone, 508},
      {"tone portamento with instrument still switches", 1, 0x3, 0x00, TriggerInstrument, 508},
      {"volume slide with portamento", 0, 0x5, 0x01, TriggerNone, 508},
      {"note delay holds everything back", 1, 0xE, 0xD2, TriggerNone, 508},
      {"note cut plays the note", 0, 0xE, 0xC2, TriggerNote, 428},
  };
  // Only a note without tone portamento or note delay triggers. Tone portamento (3 or 5) keeps
  // period 508 and only sets the target, unless an instrument comes with it. Note delay gives no
  // trigger even with an instrument. targetPeriod becomes 428 in every case.
  for (const Case& k : cases) {
    ReplayState state = MakeReplayState();
    ChannelState& c = state.channels[0];
    DecodeCell(state, c, MakeCell(1, 508, 0, 0));
    c.trigger = TriggerNone;
    // A nonzero vibrato position shows whether the cell resets it, and only a triggered note does.
    c.vibratoPos = 40;
    DecodeCell(state, c, MakeCell(k.instrument, 428, k.command, k.parameter));
    EXPECT_EQ(c.trigger, k.trigger) << k.what;
    EXPECT_EQ(c.period, k.period) << k.what;
    EXPECT_EQ(c.targetPeriod, 428) << k.what;
    EXPECT_EQ(c.vibratoPos, k.trigger == TriggerNote ? 0 : 40) << k.what;
    EXPECT_EQ(c.command, k.command) << k.what;
    // Every cell restarts the tick count.
    EXPECT_EQ(c.tickCount, 0) << k.what;
  }
}

TEST(DecodeCell, TheInstrumentsFinetunePicksThePeriod) {
  struct Case {
    const char* what;
    uint8_t finetuneByte;
    uint16_t cellPeriod;
    uint16_t sounding;
  };
  // The low four bits of the finetune byte are signed, 8 to 15 meaning −8 to −1, so 0x18 reads as
  // −8. The cell period is matched to a note, taking the lower note when it falls between two and
  // note 0 above 856, and that note's period at the instrument's finetune sounds.
  const Case cases[] = {
      {"finetune 0", 0, 856, 856},
      {"finetune -8 lowers C-1 to 907", 8, 856, 907},
      {"finetune +7", 7, 856, 814},
      {"a period between notes is the lower note", 0, 810, 856},
      {"a cell period above 856 is note 0", 0, 0x0FFF, 856},
      {"a finetune byte above 15 keeps its low four bits", 0x18, 856, 907},
      {"B-3 at finetune +7", 7, 113, 108},
  };
  for (const Case& k : cases) {
    ReplayState state = MakeReplayState();
    state.module.Instruments[0].Finetune = k.finetuneByte;
    ChannelState& c = state.channels[0];
    DecodeCell(state, c, MakeCell(1, k.cellPeriod, 0, 0));
    EXPECT_EQ(c.period, k.sounding) << k.what;
    // The frequency comes from PeriodFreqTable at the sounding period, not at the cell's period.
    EXPECT_EQ(c.frequency, state.PeriodFreqTable[k.sounding]) << k.what;
  }
}

TEST(DecodeCell, InstrumentNumbersBeyond31AreInstrumentsWithoutData) {
  ReplayState state = MakeReplayState();
  ChannelState& c = state.channels[0];
  DecodeCell(state, c, MakeCell(1, 428, 0, 0));
  DecodeCell(state, c, MakeCell(0xF3, 428, 0, 0));
  // The number 0xF3 is kept, but start, end and volume come out 0 while the note still triggers.
  EXPECT_EQ(c.instrument, 0xF3);
  EXPECT_EQ(c.sampleStart, 0u);
  EXPECT_EQ(c.sampleEnd, 0);
  EXPECT_EQ(c.volume, 0);
  EXPECT_EQ(c.trigger, TriggerNote);
}

TEST(DecodeCell, LoopLengthAboveTwoLoops) {
  struct Case {
    uint16_t loopStart;
    uint16_t loopLength;
    uint16_t voiceMode;
    uint16_t sampleEnd;
  };
  // Loop length 2 counts as no loop: mode 0 with the end at 2000, the sample's own end. Length 4
  // loops and ends at start + length = 104, and a loop from 0 of 2000 ends at 2000.
  for (const Case& k : {Case{100, 2, 0x00, 2000}, Case{100, 4, 0x08, 104}, Case{0, 2000, 0x08, 2000}}) {
    ReplayState state = MakeReplayState();
    state.module.Instruments[0].LoopStart = k.loopStart;
    state.module.Instruments[0].LoopLength = k.loopLength;
    ChannelState& c = state.channels[0];
    DecodeCell(state, c, MakeCell(1, 0, 0, 0));
    EXPECT_EQ(c.voiceMode, k.voiceMode) << "loop length " << k.loopLength;
    EXPECT_EQ(c.sampleEnd, k.sampleEnd) << "loop length " << k.loopLength;
  }
}

TEST(DecodeCell, CommandsFrom7OnRestoreTheFrequencyFromThePeriod) {
  struct Case {
    uint8_t command;
    uint8_t parameter;
    bool restored;
  };
  // Commands from 7 up rewrite the frequency from the period's table entry, 276 for 428, except
  // note cut EC and note delay ED; E1x does rewrite it.
  const Case cases[] = {{0x0, 0x00, false}, {0x4, 0x00, false}, {0x6, 0x00, false}, {0x7, 0x00, true},
                        {0xA, 0x01, true},  {0xC, 0x20, true},  {0xE, 0x10, true},  {0xE, 0xC3, false},
                        {0xE, 0xD3, false}, {0xF, 0x06, true}};
  for (const Case& k : cases) {
    ReplayState state = MakeReplayState();
    ChannelState& c = state.channels[0];
    DecodeCell(state, c, MakeCell(1, 428, 0, 0));
    c.frequency = 999;  // as a vibrato left it
    // The cell has no instrument and no note, so only the command acts on the channel.
    DecodeCell(state, c, MakeCell(0, 0, k.command, k.parameter));
    EXPECT_EQ(c.frequency, k.restored ? 276 : 999) << std::hex << int{k.command} << int{k.parameter};
  }
}

}  // namespace
}  // namespace virdanix::music
