// The replay's fixed tables: periods, notes, card frequencies and volumes, vibrato, tempo steps.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "music/PeriodTables.h"
#include "music/RowEffects.h"
#include "music/TickEffects.h"
#include "music/VolumeTables.h"

namespace virdanix::music {
namespace {

TEST(PeriodFreqTable, MatchesTheTruncatingDivision) {
  const PeriodFreqTableType table = BuildPeriodFreqTable();
  struct Row {
    uint16_t period;
    uint16_t entry;
  };
  // 466 is not rounded up (remainder 1510), 572 is (1520); 270 is one low from the truncated quotient.
  for (const Row& row : {Row{108, 1094}, Row{113, 1045}, Row{214, 552}, Row{254, 465}, Row{270, 437},
                         Row{428, 276}, Row{453, 261}, Row{466, 253}, Row{508, 233}, Row{572, 207},
                         Row{856, 138}, Row{907, 130}, Row{908, 130}}) {
    EXPECT_EQ(table[row.period], row.entry) << "period " << row.period;
  }
  // Periods below 108 have no frequency and stay zero.
  for (uint16_t p = 0; p < 108; ++p) EXPECT_EQ(table[p], 0) << "period " << p;
  for (uint32_t p = 108; p <= 908; ++p) {
    // A remainder of exactly 1515, half of 3030, is the one case where rounding half up or down
    // would matter, and it never arises from 108 to 908.
    EXPECT_NE((3579364u / p) * 100u % 3030u, 1515u) << "the half-way remainder never occurs";
    // At 108 the entry before is 0, so the check there is against 0xFFFF. Entries never rise as
    // the period grows.
    EXPECT_LE(table[p], table[p - 1] == 0 ? 0xFFFF : table[p - 1]) << "falls with the period, at " << p;
  }
}

// Dividing 3579364 by the period first drops the fraction. For 270, 13256 * 100 / 3030 gives 437,
// while the exact 13256.9 * 100 / 3030 = 437.52 rounds to 438. Six periods come out one low, and
// none by more than one.
TEST(PeriodFreqTable, SixPeriodsSitOneBelowExactRounding) {
  const PeriodFreqTableType table = BuildPeriodFreqTable();
  std::vector<uint16_t> low;
  for (uint16_t p = 108; p <= 908; ++p) {
    const auto exact = static_cast<uint16_t>(std::lround(3579364.0 / p * 100.0 / 3030.0));
    if (table[p] != exact) {
      EXPECT_EQ(table[p] + 1, exact);
      low.push_back(p);
    }
  }
  EXPECT_EQ(low, (std::vector<uint16_t>{270, 350, 630, 736, 750, 859}));
}

TEST(FinetunePeriodTable, RowEndsAreTheSlideLimits) {
  const std::array<uint16_t, 16> first = {856, 850, 844, 838, 832, 826, 820, 814,
                                          907, 900, 894, 887, 881, 875, 868, 862};
  const std::array<uint16_t, 16> last = {113, 113, 112, 111, 110, 109, 109, 108,
                                         120, 119, 118, 118, 117, 116, 115, 114};
  for (size_t r = 0; r < 16; ++r) {
    // Rows 0 to 7 start at 856 and rows 8 to 15 at 907, and each falls to its entry at index 35.
    EXPECT_EQ(FinetunePeriodTable[r][0], first[r]) << "row " << r;
    EXPECT_EQ(FinetunePeriodTable[r][35], last[r]) << "row " << r;
    // Periods never rise along a row.
    for (size_t n = 1; n < kNoteCount; ++n) EXPECT_LE(FinetunePeriodTable[r][n], FinetunePeriodTable[r][n - 1]);
  }
  // Finetune -8 is finetune 0 one note lower.
  for (size_t n = 1; n < kNoteCount; ++n) EXPECT_EQ(FinetunePeriodTable[8][n], FinetunePeriodTable[0][n - 1]);
}

// 810 lies between note 0 at 856 and note 1 at 808, so it counts as note 0. Every period of 113 or
// below, down to 0, is note 35.
TEST(NoteOfPeriod, APeriodBetweenNotesCountsAsTheLowerNote) {
  struct Row {
    uint16_t period;
    uint8_t note;
  };
  // Periods above 856 (a damaged cell, or a negative finetune's low notes) are note 0.
  for (const Row& row : {Row{856, 0}, Row{810, 0}, Row{808, 1}, Row{761, 2}, Row{428, 12}, Row{120, 34},
                         Row{114, 34}, Row{113, 35}, Row{1, 35}, Row{0, 35}, Row{857, 0}, Row{907, 0},
                         Row{0x0FFF, 0}}) {
    EXPECT_EQ(NoteOf(row.period), row.note) << "period " << row.period;
  }
  // Each finetune-0 period maps back to its own note.
  for (uint8_t n = 0; n < kNoteCount; ++n) EXPECT_EQ(NoteOf(FinetunePeriodTable[0][n]), n);
}

TEST(CardVolume, ScalesSixChannelModulesToThreeQuarters) {
  for (uint16_t v = 0; v < 64; ++v) EXPECT_EQ(CardVolume(v, 64), GusVolumeTable[v]);
  struct Row {
    uint16_t volume;
    size_t index;
  };
  // With scale 48 the index is volume * 48 / 64, truncated. 3 gives 2.25 and index 2, 40 gives 30,
  // and 63 gives 47.25 and index 47. Scale 64 uses the volume as the index directly.
  for (const Row& row : {Row{0, 0}, Row{1, 1}, Row{2, 2}, Row{3, 2}, Row{40, 30}, Row{63, 47}}) {
    EXPECT_EQ(CardVolume(row.volume, 48), GusVolumeTable[row.index]) << "volume " << row.volume;
  }
  EXPECT_EQ(GusVolumeTable[0], 0x4E20);
  EXPECT_EQ(GusVolumeTable[63], 0xDF80);
  for (size_t v = 1; v < 64; ++v) EXPECT_GT(GusVolumeTable[v], GusVolumeTable[v - 1]);
}

TEST(VibratoSine, IsHalfASineWaveOfAmplitude255) {
  for (size_t i = 0; i < VibratoSine.size(); ++i) {
    // Entry i is 255 * sin(pi * i / 32) rounded, so entry 16 is 255.
    EXPECT_EQ(VibratoSine[i], std::lround(255.0 * std::sin(std::numbers::pi * static_cast<double>(i) / 32.0)));
  }
}

TEST(TickStepForRate, IsTheRateTimesTwoToThe32Over1000) {
  struct Row {
    uint16_t rate;
    uint32_t step;
  };
  // The step is rate * 2^32 / 1000, truncated: 50 gives 214748364.8, kept as 0x0CCCCCCC.
  for (const Row& row : {Row{12, 0x03126E97}, Row{50, 0x0CCCCCCC}, Row{51, 0x0D0E5604}, Row{60, 0x0F5C28F5},
                         Row{102, 0x1A1CAC08}}) {
    EXPECT_EQ(TickStepForRate(row.rate), row.step) << "rate " << row.rate;
  }
}

}  // namespace
}  // namespace virdanix::music
