// Sub-songs of small made modules, against what other players count for the same layouts (openmpt123
// --info and xmp give these lengths; an unreached stretch of empty patterns is a sub-song there, not here).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "player/Song.h"
#include "tests/common/ModuleBuilder.h"

namespace virdanix::player {
namespace {

constexpr double kPattern = 7.68;  // 64 rows at speed 6 and 125 BPM
// By the intro's rules, the replay's wait for its first tick, which other players do not have.
constexpr double kIntroStartWait = 0.08;

struct Effect {
  uint8_t row;
  uint8_t command;
  uint8_t parameter;
};
// A pattern plays a note on its first row, then the effects (on channel 2); `empty` holds nothing at all.
struct PatternSpec {
  std::vector<Effect> effects;
  bool empty = false;
};

// The orders play the patterns in turn.
std::vector<uint8_t> MakeModule(const std::vector<uint8_t>& orders, const std::vector<PatternSpec>& patterns) {
  tests::ModuleBuilder module;
  module.title = "sub-songs";
  module.songLength = static_cast<uint8_t>(orders.size());
  module.restart = 127;
  module.orders = orders;
  tests::ModuleBuilder::Sample sample;  // 32 bytes, volume 64, looped whole
  sample.words = 16;
  sample.loopLength = 16;
  sample.data.assign(16, 60);
  sample.data.resize(32, 196);
  module.samples = {sample};
  for (size_t p = 0; p < patterns.size(); ++p) {
    module.SetCell(p, 63, 3, {});  // the pattern, even when empty
    if (!patterns[p].empty) module.SetCell(p, 0, 0, {0x01, 0xAC, 0x10, 0x00});  // C-2 with instrument 1
    for (const Effect& e : patterns[p].effects) module.SetCell(p, e.row, 1, {0x00, 0x00, e.command, e.parameter});
  }
  return module.Bytes();
}

struct SubsongCase {
  const char* name;
  std::vector<uint8_t> orders;
  std::vector<PatternSpec> patterns;
  std::map<uint16_t, double> expected;  // start position: one pass in seconds, without the start wait
};

const PatternSpec kPlain{};
const PatternSpec kEmpty{{}, true};
const PatternSpec kBackToStart{{{63, 0xB, 0}}};

TEST(Subsongs, MadeModules) {
  const SubsongCase cases[] = {
      {"one song, every order reached", {0, 1}, {kPlain, kPlain}, {{0, 2 * kPattern}}},
      {"a jump back leaves orders unreached", {0, 1, 2}, {kBackToStart, kPlain, kPlain}, {{0, kPattern}, {1, 2 * kPattern}}},
      {"unreached orders of empty patterns only", {0, 1, 2}, {kBackToStart, kEmpty, kEmpty}, {{0, kPattern}}},
      {"an empty pattern that leads into music", {0, 1, 2}, {kBackToStart, kEmpty, kPlain}, {{0, kPattern}, {1, 2 * kPattern}}},
      {"a sub-song ends where it comes to an earlier one",
       {0, 1, 2, 3},
       {kBackToStart, PatternSpec{{{63, 0xB, 3}}}, kPlain, PatternSpec{{{63, 0xB, 3}}}},
       {{0, kPattern}, {1, 2 * kPattern}, {2, kPattern}}},
      {"each sub-song starts at the song's speed",
       {0, 1, 2},
       {kBackToStart, PatternSpec{{{0, 0xF, 3}, {63, 0xB, 0}}}, kPlain},
       {{0, kPattern}, {1, kPattern / 2}, {2, kPattern}}},
  };
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("virdanix-subsongs-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const SubsongCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = folder / "made.mod";
    const std::vector<uint8_t> bytes = MakeModule(c.orders, c.patterns);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    for (const music::ReplayRules rules : {music::ReplayRules::kIntro, music::ReplayRules::kTracker}) {
      std::ostringstream err;
      const std::unique_ptr<Song> song = PrepareSong(path, 1, std::nullopt, err, 0, rules);
      ASSERT_NE(song, nullptr) << err.str();
      ASSERT_TRUE(MeasureLength(*song, err)) << err.str();
      const double wait = rules == music::ReplayRules::kIntro ? kIntroStartWait : 0.0;
      std::map<uint16_t, double> found;
      for (const Subsong& s : song->subsongs) found[s.bounds.start] = s.length.seconds - wait;
      ASSERT_EQ(found.size(), c.expected.size());
      for (const auto& [start, seconds] : c.expected) {
        ASSERT_TRUE(found.contains(start)) << "no sub-song at position " << start;
        EXPECT_NEAR(found[start], seconds, 0.01) << "position " << start;
      }
    }
  }
  std::filesystem::remove_all(folder);
}

// A straight song longer than the longest pass the player plays is still one sub-song: the limit ends
// the measure, not the pass (8 positions of 64 rows at speed 31 and 32 BPM: 20 minutes).
TEST(Subsongs, PassLimitMakesNoSubsong) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("virdanix-subsong-limit-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const PatternSpec slow{{{0, 0xF, 0x1F}, {1, 0xF, 0x20}}};
  const std::vector<uint8_t> bytes = MakeModule({0, 0, 0, 0, 0, 0, 0, 0}, {slow});
  std::ofstream(folder / "made.mod", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::ostringstream err;
  const std::unique_ptr<Song> song = PrepareSong(folder / "made.mod", 1, std::nullopt, err);
  ASSERT_NE(song, nullptr) << err.str();
  ASSERT_TRUE(MeasureLength(*song, err)) << err.str();
  EXPECT_EQ(song->subsongs.size(), 1u);
  EXPECT_TRUE(song->length.cut);
  std::filesystem::remove_all(folder);
}

// A sub-song whose pass runs into an earlier one's rows goes round to its own start: every further
// pass is as long as the first, with no row of the other sub-song in between.
TEST(Subsongs, PassesGoRoundTheSubsong) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("virdanix-subsong-passes-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::vector<uint8_t> bytes = MakeModule({0, 1, 2}, {kBackToStart, PatternSpec{{{63, 0xB, 0}}}, kPlain});
  std::ofstream(folder / "made.mod", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::ostringstream err;
  const std::unique_ptr<Song> song = PrepareSong(folder / "made.mod", 3, std::nullopt, err, 1, music::ReplayRules::kIntro);
  ASSERT_NE(song, nullptr) << err.str();
  ASSERT_TRUE(MeasureLength(*song, err)) << err.str();
  ASSERT_EQ(song->subsongs.size(), 3u);
  // The replay's ticks come from a 1000.15 Hz timer: two patterns last 2.3 ms less than 2 x 7.68 s.
  EXPECT_NEAR(song->length.seconds - song->subsongs[1].length.seconds, 2 * kPattern, 0.003);

  const std::unique_ptr<Song> missing = PrepareSong(folder / "made.mod", 1, std::nullopt, err, 3);
  EXPECT_FALSE(MeasureLength(*missing, err));
  EXPECT_NE(err.str().find("has 3 sub-songs; there is no sub-song 4"), std::string::npos) << err.str();
  std::filesystem::remove_all(folder);
}

// Real modules with several tunes against openmpt123 --subsong N --info (xmp --load-only lists the same
// starts). Where this replay's effects make a difference, `why` says so.
TEST(Subsongs, RealModulesAgainstOtherPlayers) {
  const std::filesystem::path mods = std::filesystem::path(VIRDANIX_SOURCE_DIR) / ".." / "shared" / "mods";
  if (!std::filesystem::exists(mods)) GTEST_SKIP() << "no modules in ../shared/mods";
  struct Tune {
    uint16_t start;
    double ours;
    double openmpt;  // 0: no sub-song starts there for it
  };
  struct Case {
    const char* module;
    music::ReplayRules rules;
    std::vector<Tune> tunes;
    const char* why;
  };
  constexpr music::ReplayRules kIntro = music::ReplayRules::kIntro;
  const Case cases[] = {
      {"debian-freedroid/kollaps-tron.mod", kIntro, {{0, 222.761, 222.720}, {29, 38.209, 38.139}}, ""},
      {"debian-circuslinux/finally.mod", kIntro, {{0, 101.699, 101.639}}, ""},
      {"misc/test.mod", kIntro, {{0, 0.195, 2.040}, {1, 0.555, 0}, {2, 118.703, 118.846}},
       "a module player's test of jumps: B00 on the first row ends the main pass at once here, where the "
       "other's pattern delay and pattern loop (EE1, E60/E61) carry it on into position 1; xmp counts "
       "position 1 as a sub-song too"},
      // By tracker rules the pattern delay beside the B00 plays the row after it, and the loops that
      // follow end the pass where their counts come round.
      {"misc/test.mod", music::ReplayRules::kTracker, {{0, 2.041, 2.040}, {2, 118.786, 118.846}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    std::ostringstream err;
    const std::unique_ptr<Song> song = PrepareSong(mods / c.module, 1, std::nullopt, err, 0, c.rules);
    ASSERT_NE(song, nullptr) << err.str();
    ASSERT_TRUE(MeasureLength(*song, err));
    ASSERT_EQ(song->subsongs.size(), c.tunes.size());
    for (size_t i = 0; i < c.tunes.size(); ++i) {
      const Tune& tune = c.tunes[i];
      EXPECT_EQ(song->subsongs[i].bounds.start, tune.start);
      EXPECT_NEAR(song->subsongs[i].length.seconds, tune.ours, 0.002) << "position " << tune.start;
      if (*c.why == '\0') {
        EXPECT_NEAR(tune.ours, tune.openmpt, 0.5);
      }
    }
  }
}

}  // namespace
}  // namespace virdanix::player
