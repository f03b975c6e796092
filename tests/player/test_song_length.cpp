// One pass of each real module at hand against the lengths other players give for it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "player/Song.h"

namespace virdanix::player {
namespace {

struct LengthCase {
  const char* module;
  double openmpt;  // seconds: openmpt123 --info (its first sub-song where it finds several)
  int xmp;         // whole seconds: xmp --load-only (its main sequence)
  double intro;     // --replay intro
  double tracker;   // the player's rules
  const char* why;  // where the intro's rules differ from openmpt123's by more than half a second
};

// By the intro's rules every pass begins with the replay's wait for its first tick and the timer's
// change of rate, some 0.06 s. Beyond that the differences are the intro replay's own effects: it has
// no pattern delay (EEx) and no pattern loop (E6x), its tempo is a whole number of ticks a second,
// (2 x F) / 5 rounded down, and a Bxx after a Dxx on the same row keeps the Dxx's row. By tracker rules
// every length is within 0.1 s of openmpt123's.
constexpr LengthCase kLengths[] = {
    {"debian-circuslinux/finally.mod", 101.639, 102, 101.699, 101.640, ""},
    {"debian-circuslinux/hiscore.mod", 38.399, 38, 38.469, 38.400, ""},
    {"debian-circuslinux/hiscreen.mod", 7.680, 8, 7.754, 7.681, ""},
    {"debian-circuslinux/kaupunki.mod", 64.000, 64, 64.065, 64.000, ""},
    {"debian-circuslinux/klovninarki.mod", 226.560, 227, 226.600, 226.560, ""},
    {"debian-freedroid/AnarchyMenu1.mod", 147.839, 148, 147.892, 147.840, ""},
    {"debian-freedroid/The_Last_V8.mod", 138.239, 138, 138.294, 138.241, ""},
    {"debian-freedroid/android-commando_hiscore.mod", 61.439, 61, 61.506, 61.441, ""},
    {"debian-freedroid/dreamfish-green_beret.mod", 184.560, 185, 184.607, 184.561, ""},
    {"debian-freedroid/dreamfish-sanxion.mod", 331.080, 331, 322.766, 331.080,
     "a pattern loop (E60/E61) repeats 32 rows of position 18 and a pattern delay (EEF) holds a row of "
     "position 44 for 15 more: neither exists in this replay"},
    {"debian-freedroid/dreamfish-uridium2_loader.mod", 122.260, 122, 122.316, 122.260, ""},
    {"debian-freedroid/kollaps-tron.mod", 222.720, 223, 222.761, 222.720,
     "(openmpt123 --info gives 4:20.86: both its sub-songs together)"},
    {"debian-freedroid/starpaws.mod", 178.096, 178, 181.416, 178.145,
     "tempos F61 and FC2 become 38 and 77 ticks a second instead of 38.8 and 77.6"},
    {"misc/test.mod", 2.040, 0, 0.195, 2.041,
     "B00 on the first row jumps back to that row at once, so a pass is one row; openmpt123 follows the "
     "pattern delay beside it and the loops after it (and --info gives 2:00.9 for its two sub-songs)"},
    {"openmpt-tests/AmigaLimitsFinetune.mod", 7.680, 8, 7.754, 7.681, ""},
    {"openmpt-tests/ArpWraparound.mod", 3.240, 3, 3.314, 3.241, ""},
    {"openmpt-tests/DelayBreak.mod", 3.181, 4, 3.378, 3.124, ""},
    {"openmpt-tests/NoteDelay-NextRow.mod", 4.000, 4, 4.073, 3.988, ""},
    {"openmpt-tests/PTInstrSwap.mod", 7.680, 8, 7.754, 7.681, ""},
    {"openmpt-tests/PTRetrigger.mod", 32.640, 33, 30.790, 32.640, "four EE1 pattern delays of 0.48 s rows"},
    {"openmpt-tests/PatternDelaysRetrig.mod", 10.079, 14, 7.754, 10.080, "pattern delays (EE1 to EEF)"},
    {"openmpt-tests/PatternJump.mod", 0.720, 1, 6.914, 0.721,
     "D16 D08 B01 on the first row go to position 1 row 8 here, row 0 there; so the D04 B01 of position 1 "
     "row 4 that ends the others' pass is never reached, and the pass is position 0 row 0 and rows 8-63"},
    {"openmpt-tests/PortaSmpChange.mod", 7.580, 8, 7.654, 7.581, ""},
    {"openmpt-tests/PortaTarget.mod", 7.680, 8, 7.754, 7.681, ""},
    {"openmpt-tests/TempoChange.mod", 2.774, 3, 3.000, 2.704, ""},
    {"openmpt-tests/VibratoReset.mod", 14.543, 15, 14.839, 14.488, ""},
    {"openmpt-tests/finetune.mod", 12.799, 13, 12.873, 12.800, ""},
    {"openmpt-tests/ptoffset.mod", 7.680, 8, 7.754, 7.681, ""},
};

TEST(SongLength, RealModulesAgainstOtherPlayers) {
  const std::filesystem::path mods = std::filesystem::path(VIRDANIX_SOURCE_DIR) / ".." / "shared" / "mods";
  if (!std::filesystem::exists(mods)) GTEST_SKIP() << "no modules in ../shared/mods";
  for (const LengthCase& c : kLengths) {
    SCOPED_TRACE(c.module);
    std::ostringstream err;
    for (const music::ReplayRules rules : {music::ReplayRules::kIntro, music::ReplayRules::kTracker}) {
      const std::unique_ptr<Song> song = PrepareSong(mods / c.module, 1, std::nullopt, err, 0, rules);
      ASSERT_NE(song, nullptr) << err.str();
      ASSERT_TRUE(MeasureLength(*song, err));
      EXPECT_FALSE(song->length.cut);
      const bool intro = rules == music::ReplayRules::kIntro;
      EXPECT_NEAR(song->length.seconds, intro ? c.intro : c.tracker, 0.002) << (intro ? "intro" : "tracker");
      if (!intro) {
        EXPECT_NEAR(song->length.seconds, c.openmpt, 0.1);
      }
    }
  }
}

TEST(SongLength, RepeatPlaysMorePasses) {
  const std::filesystem::path module =
      std::filesystem::path(VIRDANIX_SOURCE_DIR) / ".." / "shared" / "mods" / "debian-circuslinux" / "hiscreen.mod";
  if (!std::filesystem::exists(module)) GTEST_SKIP() << "no modules in ../shared/mods";
  std::ostringstream err;
  const std::unique_ptr<Song> one = PrepareSong(module, 1, std::nullopt, err, 0, music::ReplayRules::kIntro);
  const std::unique_ptr<Song> three = PrepareSong(module, 3, std::nullopt, err, 0, music::ReplayRules::kIntro);
  ASSERT_TRUE(one && three);
  ASSERT_TRUE(MeasureLength(*one, err));
  ASSERT_TRUE(MeasureLength(*three, err));
  // The first pass also holds the wait for the first row; the others are the song's 7.68 s each.
  EXPECT_NEAR(three->length.seconds - one->length.seconds, 2 * 7.68, 0.01);
}

}  // namespace
}  // namespace virdanix::player
