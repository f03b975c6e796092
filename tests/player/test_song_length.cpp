// One pass of each real module at hand against the lengths other players give for it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "player/Song.h"

namespace virdanix::play {
namespace {

struct LengthCase {
  const char* module;
  double otherPlayers;  // seconds, as openmpt123 --info gives them
  double ours;          // where this replay differs by more than half a second, and why
  const char* why;
};

// Where the replay's own effects differ, ours is its own measure. Its jumps and breaks act as they do
// in it; it has no pattern delay (EEx) and no pattern loop (E6x), and takes every F value from 20h up
// as a tempo.
constexpr LengthCase kLengths[] = {
    {"debian-circuslinux/finally.mod", 101.639, 101.639, ""},
    {"debian-circuslinux/hiscore.mod", 38.399, 38.399, ""},
    {"debian-circuslinux/hiscreen.mod", 7.680, 7.680, ""},
    {"debian-circuslinux/kaupunki.mod", 64.000, 64.000, ""},
    {"debian-circuslinux/klovninarki.mod", 226.560, 226.560, ""},
    {"debian-freedroid/AnarchyMenu1.mod", 147.839, 147.839, ""},
    {"debian-freedroid/The_Last_V8.mod", 138.239, 138.239, ""},
    {"debian-freedroid/android-commando_hiscore.mod", 61.439, 61.439, ""},
    {"debian-freedroid/dreamfish-green_beret.mod", 184.560, 184.560, ""},
    {"debian-freedroid/dreamfish-sanxion.mod", 331.080, 322.7, "pattern delays"},
    {"debian-freedroid/dreamfish-uridium2_loader.mod", 122.260, 122.260, ""},
    {"debian-freedroid/kollaps-tron.mod", 260.860, 222.7, "a pass ends at its first jump back"},
    {"debian-freedroid/starpaws.mod", 178.096, 181.4, "tempo"},
    {"misc/test.mod", 120.886, 0.1, "B00 on its first row"},
    {"openmpt-tests/AmigaLimitsFinetune.mod", 7.680, 7.680, ""},
    {"openmpt-tests/ArpWraparound.mod", 3.240, 3.240, ""},
    {"openmpt-tests/DelayBreak.mod", 3.181, 3.181, ""},
    {"openmpt-tests/NoteDelay-NextRow.mod", 4.000, 4.000, ""},
    {"openmpt-tests/PTInstrSwap.mod", 7.680, 7.680, ""},
    {"openmpt-tests/PTRetrigger.mod", 32.640, 30.7, "pattern delays"},
    {"openmpt-tests/PatternDelaysRetrig.mod", 10.079, 7.7, "pattern delays"},
    {"openmpt-tests/PatternJump.mod", 0.720, 6.9, "jumps"},
    {"openmpt-tests/PortaSmpChange.mod", 7.580, 7.580, ""},
    {"openmpt-tests/PortaTarget.mod", 7.680, 7.680, ""},
    {"openmpt-tests/TempoChange.mod", 2.774, 2.774, ""},
    {"openmpt-tests/VibratoReset.mod", 14.543, 14.543, ""},
    {"openmpt-tests/finetune.mod", 12.799, 12.799, ""},
    {"openmpt-tests/ptoffset.mod", 7.680, 7.680, ""},
};

TEST(SongLength, RealModulesAgainstOtherPlayers) {
  const std::filesystem::path mods = std::filesystem::path(VIRDANIX_SOURCE_DIR) / ".." / "shared" / "mods";
  if (!std::filesystem::exists(mods)) GTEST_SKIP() << "no modules in ../shared/mods";
  for (const LengthCase& c : kLengths) {
    SCOPED_TRACE(c.module);
    std::ostringstream err;
    const std::unique_ptr<Song> song = PrepareSong(mods / c.module, 1, err);
    ASSERT_NE(song, nullptr) << err.str();
    EXPECT_FALSE(song->length.cut);
    EXPECT_NEAR(song->length.seconds, c.ours, 0.5) << c.why;
  }
}

TEST(SongLength, RepeatPlaysMorePasses) {
  const std::filesystem::path module =
      std::filesystem::path(VIRDANIX_SOURCE_DIR) / ".." / "shared" / "mods" / "debian-circuslinux" / "hiscreen.mod";
  if (!std::filesystem::exists(module)) GTEST_SKIP() << "no modules in ../shared/mods";
  std::ostringstream err;
  const std::unique_ptr<Song> one = PrepareSong(module, 1, err);
  const std::unique_ptr<Song> three = PrepareSong(module, 3, err);
  ASSERT_TRUE(one && three);
  // The first pass also holds the wait for the first row; the others are the song's 7.68 s each.
  EXPECT_NEAR(three->length.seconds - one->length.seconds, 2 * 7.68, 0.01);
}

}  // namespace
}  // namespace virdanix::play
