// The live screen as composed for terminals of every size, the pattern's cells in tracker notation,
// and the meters' needles.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "player/Meters.h"
#include "host/notation/Patterns.h"
#include "player/Screen.h"

namespace virdanix::player {
namespace {

using host::notation::CellText;

// A song at position 3 (pattern 5), row 17, whose row 17 holds C-2 01 A08 on channel 1.
ScreenState Sample() {
  ScreenState s;
  s.title = "a song";
  s.format = "M.K.";
  s.channels = 4;
  s.orders = 12;
  s.length = 90;
  s.subsong = 2;
  s.subsongs = 3;
  // Read as position 3 of 12 orders, pattern 5, row 17, speed 6 at 125 BPM, as the 80-column
  // header case expects ("pos 3/12  pattern 5  row 17  speed 6 at 125 BPM").
  s.place = {3, 12, 5, 17, true, 6, 125};
  // 42 seconds and the length of 90 show as "0:42.0 of 1:30.0".
  s.seconds = 42;
  s.left = {0.7, 0.8};
  s.right = {0.6, 0.8};
  s.channelMeters = {{0.9, 0.95}, {0.5, 0.6}, {0, 0.2}, {0.3, 0.3}};
  // 64 rows of 4 empty cells; row 17 channel 1 then holds period 428, instrument 1, effect A,
  // parameter 08, which the pattern shows as "C-2 01 A08".
  s.patternRows.assign(64, std::vector<PatternCell>(4));
  s.patternRows[17][0] = {428, 1, 0xA, 0x08};
  s.patternRows[18][3] = {214, 2, 0, 0};
  // 31 names with only the first 20 filled: the tall case expects lines "21 " and "31 ", so empty
  // names are still listed, numbered from 1 ("05 bass" is index 4).
  s.sampleNames.assign(31, "");
  for (size_t i = 0; i < 20; ++i) s.sampleNames[i] = "sample " + std::to_string(i + 1);
  s.sampleNames[0] = "lead";
  s.sampleNames[4] = "bass";
  return s;
}

// The cases' `starts` lists go through this prefix check, while `has` and `absent` use the
// substring check below.
bool AnyLineStartsWith(const std::vector<ScreenLine>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(), [&](const ScreenLine& l) { return l.Text().starts_with(start); });
}

bool AnyLineHas(const std::vector<ScreenLine>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const ScreenLine& l) { return l.Text().find(text) != std::string::npos; });
}

TEST(Screen, FitsEveryTerminal) {
  struct Size {
    unsigned width, height;
  };
  // The sizes run down to 1x1 and include a wide, short 200x8; the screen must never be empty,
  // taller than the height or wider than the width.
  for (const Size size : {Size{80, 24}, Size{132, 50}, Size{40, 10}, Size{20, 5}, Size{10, 2}, Size{200, 8}, Size{1, 1}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    const std::vector<ScreenLine> lines = ComposeScreen(Sample(), ScreenParts{}, size.width, size.height);
    EXPECT_LE(lines.size(), size.height);
    EXPECT_FALSE(lines.empty());
    for (const ScreenLine& line : lines) EXPECT_LE(line.Text().size(), size.width) << line.Text();
  }
}

TEST(Screen, WhatEachSizeShows) {
  struct Case {
    const char* name;
    unsigned width, height;
    ScreenParts parts;
    std::function<void(ScreenState&)> change;
    std::vector<std::string> starts;  // lines that begin so
    std::vector<std::string> has;     // text some line holds
    std::vector<std::string> absent;  // text no line holds
  };
  // A default ScreenParts shows every part; each of these turns off one, or two for the meters.
  ScreenParts noPattern, noMeters, noProgress;
  noPattern.pattern = false;
  noMeters.meters = noMeters.channelMeters = false;
  noProgress.progress = false;
  const auto same = [](ScreenState&) {};
  // Channels, meters and pattern cells are grown together, so the state stays consistent at 8
  // channels.
  const auto eightChannels = [](ScreenState& s) {
    s.channels = 8;
    s.channelMeters.resize(8);
    for (auto& row : s.patternRows) row.resize(8);
  };
  // At 80x24 "05 bass" is absent: sample names appear only when there is room (the 80x60 case) or
  // when asked (samplesAsked).
  const Case cases[] = {
      {"80 columns: the header, progress, meters, the playing row with its effect", 80, 24, {}, same,
       {"a song  M.K., 4 channels, 12 orders, 1:30.0, sub-song 2 of 3", "pos 3/12  pattern 5  row 17  speed 6 at 125 BPM  0:42.0 of 1:30.0  [",
        "L [", " 1 [", " 4 [", ">17 | C-2 01 A08 | --- .. ... |", " 18 | --- .. ... |", "q quit  space pause  h keys"},
       {}, {"05 bass"}},
      {"40 columns: the effect column gives way", 40, 24, {}, same, {">17 | C-2 01 | --- .. |"}, {}, {"A08"}},
      {"40 x 10: whole words, the least wanted left out", 40, 10, {}, same,
       {"a song  M.K., 1:30.0, sub-song 2 of 3", "pos 3/12  row 17  0:42.0 of 1:30.0", "L [", " 1 [", ">17 |",
        "q quit  space pause  h keys"},
       {" 4 [=="}, {"orders", "pattern 5"}},
      {"40 x 10, eight channels: meters with their bars, the channels left out counted", 40, 10, {}, eightChannels,
       {" 1 [", ">17 |"}, {" +5", " 8 [  "}, {}},
      {"tall: every sample name below the pattern, the empty ones too", 80, 60, {}, same, {">17 |", "01 lead", "05 bass"},
       {"21 ", "31 "}, {}},
      {"short, with the i key: the sample names", 80, 24, {}, [](ScreenState& s) { s.samplesAsked = true; },
       {"01 lead"}, {}, {}},
      {"few lines: two channel meters a line", 80, 12, {}, same, {" 1 [", ">17 |"}, {}, {}},
      {"no pattern", 80, 24, noPattern, same, {" 1 ["}, {}, {">17"}},
      {"no meters", 80, 24, noMeters, same, {">17 |"}, {}, {"L [", " 1 ["}},
      {"no progress", 80, 24, noProgress, same, {">17 |"}, {}, {"pos 3/12"}},
      {"no title: the file's name; the file's place in the list", 80, 24, {},
       [](ScreenState& s) {
         s.title.clear();
         s.fileName = "tune.mod";
         s.file = 2;
         s.files = 7;
       },
       {"tune.mod  M.K., 4 channels, 12 orders, 1:30.0, sub-song 2 of 3, file 2 of 7"}, {}, {}},
      {"paused, looping, louder: said at the header's end", 80, 24, {},
       [](ScreenState& s) {
         s.paused = true;
         s.loop = true;
         s.gainDb = 4;
       },
       {"a song  M.K."}, {"paused  loop  gain +4 dB"}, {}},
      {"keys not read: none offered", 80, 24, {}, [](ScreenState& s) { s.keys = false; }, {">17 |"}, {}, {"q quit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh Sample(), so one case's change never reaches the next.
    ScreenState state = Sample();
    c.change(state);
    const std::vector<ScreenLine> lines = ComposeScreen(state, c.parts, c.width, c.height);
    std::string shown;
    // The whole screen is joined only to print it with a failed expectation.
    for (const ScreenLine& line : lines) shown += line.Text() + "\n";
    for (const std::string& start : c.starts) EXPECT_TRUE(AnyLineStartsWith(lines, start)) << start << "\n" << shown;
    for (const std::string& text : c.has) EXPECT_TRUE(AnyLineHas(lines, text)) << text << "\n" << shown;
    for (const std::string& text : c.absent) EXPECT_FALSE(AnyLineHas(lines, text)) << text << "\n" << shown;
  }
}

// Pausing or changing the gain moves nothing: the progress bar keeps its width.
TEST(Screen, TheBarKeepsItsWidth) {
  ScreenState state = Sample();
  const std::string playing = ComposeScreen(state, ScreenParts{}, 80, 24)[1].Text();
  state.paused = true;
  state.gainDb = -24;
  EXPECT_EQ(ComposeScreen(state, ScreenParts{}, 80, 24)[1].Text(), playing);
}

// The playing row is in reverse video; a muted channel says so in its meter and in the pattern.
TEST(Screen, PlayingRowAndMutedChannel) {
  ScreenState state = Sample();
  // Bit 1 set mutes the second channel, which appears as " 2 [" in the meters and "2 muted" in the
  // pattern heading.
  state.mutedChannels = 0b0010;
  const std::vector<ScreenLine> lines = ComposeScreen(state, ScreenParts{}, 80, 24);
  const auto playing = std::find_if(lines.begin(), lines.end(), [](const ScreenLine& l) { return l.Text().starts_with(">17"); });
  ASSERT_NE(playing, lines.end());
  // Only the first span's ink is checked; the rest of the row's spans are not tested.
  EXPECT_EQ(playing->spans.front().ink, Ink::kReverse);
  const auto meter = std::find_if(lines.begin(), lines.end(), [](const ScreenLine& l) { return l.Text().starts_with(" 2 ["); });
  ASSERT_NE(meter, lines.end());
  EXPECT_NE(meter->Text().find(" muted "), std::string::npos);
  EXPECT_TRUE(AnyLineHas(lines, "2 muted"));  // the pattern's heading
}

TEST(Patterns, TrackerNotation) {
  struct Case {
    PatternCell cell;
    const char* text;
  };
  const Case cases[] = {
      {{428, 1, 0xA, 0x08}, "C-2 01 A08"}, {{0, 0, 0, 0}, "--- .. ..."},    {{856, 31, 0xF, 0x06}, "C-1 31 F06"},
      {{113, 0, 0xE, 0xC3}, "B-3 .. EC3"}, {{431, 0, 0, 0}, "C-2 .. ..."},    {{404, 12, 0, 0}, "C#2 12 ..."},
      {{0, 0, 0, 0x37}, "--- .. 037"},    {{0, 200, 0, 0}, "--- ?? ..."},
  };
  for (const Case& c : cases) EXPECT_EQ(CellText(c.cell), c.text);
}

TEST(Meters, NeedleAndPeak) {
  Meter meter;
  meter.Update(1.0, 0.0);
  EXPECT_DOUBLE_EQ(meter.Position(), 1.0);
  // The second argument lets the needle fall: 0.5 of it drops 12 dB, so the needle sits at 1 -
  // 12/48 = 0.75 while the peak holds at 1.0.
  meter.Update(0.0, 0.5);  // 12 dB down on a 48 dB scale
  EXPECT_NEAR(meter.Position(), 0.75, 1e-9);
  EXPECT_DOUBLE_EQ(meter.PeakPosition(), 1.0);
  meter.Update(0.0, 0.6);  // past the hold: the peak falls too
  EXPECT_LT(meter.PeakPosition(), 1.0);
  // A fall far past the 48 dB scale clamps both needle and peak to exactly 0, not below.
  meter.Update(0.0, 10.0);
  EXPECT_EQ(meter.Position(), 0.0);
  EXPECT_EQ(meter.PeakPosition(), 0.0);
  // A level of 0.5 is 20·log10(0.5) = -6.0206 dB, placed at 1 - 6.0206/48 ≈ 0.8746.
  EXPECT_NEAR(Meter::PositionOf(0.5), 1.0 - 6.0206 / 48.0, 1e-4);
}

}  // namespace
}  // namespace virdanix::player
