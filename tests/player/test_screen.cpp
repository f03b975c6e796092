// The live screen as composed for terminals of every size, the pattern's cells in tracker notation,
// and the meters' needles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "player/Meters.h"
#include "host/notation/Patterns.h"
#include "player/Screen.h"

namespace virdanix::player {
namespace {

using notation::CellText;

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
  s.place = {3, 12, 5, 17, true};
  s.seconds = 42;
  s.left = {0.7, 0.8};
  s.right = {0.6, 0.8};
  s.channelMeters = {{0.9, 0.95}, {0.5, 0.6}, {0, 0.2}, {0.3, 0.3}};
  s.patternRows.assign(64, std::vector<PatternCell>(4));
  s.patternRows[17][0] = {428, 1, 0xA, 0x08};
  s.patternRows[18][3] = {214, 2, 0, 0};
  s.sampleNames.assign(31, "");
  for (size_t i = 0; i < 20; ++i) s.sampleNames[i] = "sample " + std::to_string(i + 1);
  s.sampleNames[0] = "lead";
  s.sampleNames[4] = "bass";
  return s;
}

// What the terminal shows of a line: the characters, without the SGR sequences.
std::string Visible(const std::string& line) {
  std::string text;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1b') {
      i = line.find('m', i);
      continue;
    }
    text += line[i];
  }
  return text;
}

bool AnyLineStartsWith(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return Visible(l).starts_with(start); });
}

bool AnyLineHas(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return Visible(l).find(text) != std::string::npos; });
}

TEST(Screen, FitsEveryTerminal) {
  struct Size {
    unsigned width, height;
  };
  for (const Size size : {Size{80, 24}, Size{132, 50}, Size{40, 12}, Size{20, 5}, Size{10, 2}, Size{200, 8}, Size{1, 1}}) {
    for (const bool colour : {true, false}) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + (colour ? " colour" : " plain"));
      const std::vector<std::string> lines = ComposeScreen(Sample(), ScreenParts{}, size.width, size.height, colour);
      EXPECT_LE(lines.size(), size.height);
      EXPECT_FALSE(lines.empty());
      for (const std::string& line : lines) {
        EXPECT_LE(Visible(line).size(), size.width) << Visible(line);
        if (!colour) {
          EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        }
      }
    }
  }
}

TEST(Screen, WhatEachSizeShows) {
  struct Case {
    const char* name;
    unsigned width, height;
    ScreenParts parts;
    bool samplesAsked;
    std::vector<std::string> starts;  // lines that begin so
    std::vector<std::string> absent;  // text no line holds
  };
  ScreenParts noPattern, noMeters, noProgress;
  noPattern.pattern = false;
  noMeters.meters = noMeters.channelMeters = false;
  noProgress.progress = false;
  const Case cases[] = {
      {"80 columns: the header, progress, meters, the playing row with its effect",
       80, 24, {}, false,
       {"a song  M.K., 4 channels, 12 orders, 1:30.0, sub-song 2 of 3", "pos 3/12  pattern 5  row 17  0:42.0 of 1:30  [",
        "L [", " 1 [", " 4 [", ">17 | C-2 01 A08 | --- .. ... |", " 18 | --- .. ... |"},
       {"05 bass"}},
      {"40 columns: the effect column gives way", 40, 24, {}, false, {">17 | C-2 01 | --- .. |"}, {"A08"}},
      {"tall: the sample names below the pattern", 80, 60, {}, false, {">17 |", "01 lead", "05 bass"}, {}},
      {"short, with the i key: the sample names", 80, 24, {}, true, {"01 lead"}, {}},
      {"few lines: two channel meters a line", 80, 12, {}, false, {" 1 [", ">17 |"}, {}},
      {"no pattern", 80, 24, noPattern, false, {" 1 ["}, {">17"}},
      {"no meters", 80, 24, noMeters, false, {">17 |"}, {"L [", " 1 ["}},
      {"no progress", 80, 24, noProgress, false, {">17 |"}, {"pos 3/12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenState state = Sample();
    state.samplesAsked = c.samplesAsked;
    const std::vector<std::string> lines = ComposeScreen(state, c.parts, c.width, c.height, false);
    for (const std::string& start : c.starts) EXPECT_TRUE(AnyLineStartsWith(lines, start)) << start;
    for (const std::string& text : c.absent) EXPECT_FALSE(AnyLineHas(lines, text)) << text;
  }
}

// With colour the playing row is in reverse video; a muted channel says so beside its meter.
TEST(Screen, PlayingRowAndMutedChannel) {
  ScreenState state = Sample();
  state.mutedChannels = 0b0010;
  const std::vector<std::string> lines = ComposeScreen(state, ScreenParts{}, 80, 24, true);
  const auto playing = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return Visible(l).starts_with(">17"); });
  ASSERT_NE(playing, lines.end());
  EXPECT_NE(playing->find("\x1b[7m"), std::string::npos);
  EXPECT_TRUE(AnyLineStartsWith(lines, " 2 ["));
  EXPECT_TRUE(AnyLineHas(lines, "] muted"));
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
  meter.Update(0.0, 0.5);  // 12 dB down on a 48 dB scale
  EXPECT_NEAR(meter.Position(), 0.75, 1e-9);
  EXPECT_DOUBLE_EQ(meter.PeakPosition(), 1.0);
  meter.Update(0.0, 0.6);  // past the hold: the peak falls too
  EXPECT_LT(meter.PeakPosition(), 1.0);
  meter.Update(0.0, 10.0);
  EXPECT_EQ(meter.Position(), 0.0);
  EXPECT_EQ(meter.PeakPosition(), 0.0);
  EXPECT_NEAR(Meter::PositionOf(0.5), 1.0 - 6.0206 / 48.0, 1e-4);
}

}  // namespace
}  // namespace virdanix::player
