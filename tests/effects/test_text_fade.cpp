#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "display/Palette.h"
#include "effects/TextFade.h"

namespace virdanix::effects {
namespace {

using display::Palette;

Palette ShowTarget() {
  std::array<uint8_t, display::kPictureColourBytes> pictureColours{};
  pictureColours.fill(7);
  return display::MakeTargetPalette(pictureColours);
}

uint8_t Component(const Palette& palette, int entry, int component) {
  return palette[static_cast<size_t>(entry * 3 + component)];
}

// Untouched entries keep this marker, so a write outside 64..127 shows.
Palette Marked() {
  Palette palette;
  palette.fill(0xAA);
  return palette;
}

TEST(FadeTextColours, LevelZeroCopiesTheFourBands) {
  const Palette target = ShowTarget();
  Palette current = Marked();
  FadeTextColours(target, 0, current);
  for (int i = 64 * 3; i < 128 * 3; ++i) {
    EXPECT_EQ(current[i], target[i]) << "byte " << i;
  }
}

TEST(FadeTextColours, LevelsFrom63UpGiveBlackTextAndTheLayerGreys) {
  const Palette target = ShowTarget();
  for (const uint8_t level : std::array<uint8_t, 4>{63, 64, 65, 255}) {
    Palette current = Marked();
    FadeTextColours(target, level, current);
    const std::array<uint8_t, 4> bandGrey = {0, 35, 48, 63};
    for (int entry = 64; entry < 128; ++entry) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Component(current, entry, c), bandGrey[(entry - 64) / 16]) << "level " << int{level} << " entry " << entry;
      }
    }
  }
}

TEST(FadeTextColours, LevelOneMovesEveryComponentOneStepTowardsItsBand) {
  const Palette target = ShowTarget();
  Palette current = Marked();
  FadeTextColours(target, 1, current);
  const std::array<int, 4> bandGrey = {0, 35, 48, 63};
  for (int i = 64 * 3; i < 128 * 3; ++i) {
    const int grey = bandGrey[(i / 3 - 64) / 16];
    const int expected = target[i] == grey ? grey : target[i] < grey ? target[i] + 1 : target[i] - 1;
    EXPECT_EQ(current[i], expected) << "byte " << i;
  }
}

TEST(FadeTextColours, StopsAtTheBandLevelAndLeavesOtherEntriesAlone) {
  const Palette target = ShowTarget();
  struct Case {
    int entry;
    int component;
    uint8_t level;
    uint8_t expected;
  };
  const Case cases[] = {
      {125, 0, 1, 63},   // a copy of entry 77 (63, 63, 61) in band 3: the 63s never move
      {125, 2, 1, 62},   // ...while its 61 climbs to the grey
      {125, 2, 5, 63},   // and stops there
      {64, 2, 20, 5},    // text blue 25 drops by the level
      {64, 2, 30, 0},    // and stops at black
      {80, 0, 20, 29},   // band 1: red 9 climbs towards 35
      {80, 2, 20, 35},   // blue 25 reaches 35 and stops
      {98, 1, 10, 51},   // band 2: a copy of entry 66 (61, 61, 63) falls towards 48
      {98, 1, 40, 48},
      {79, 0, 40, 0},    // entry 79 is black already
      {127, 0, 40, 40},  // its band-3 copy climbs from 0 to the grey 63
  };
  for (const Case& c : cases) {
    Palette current = Marked();
    FadeTextColours(target, c.level, current);
    EXPECT_EQ(Component(current, c.entry, c.component), c.expected)
        << "entry " << c.entry << " component " << c.component << " level " << int{c.level};
    for (int i = 0; i < 64 * 3; ++i) {
      ASSERT_EQ(current[i], 0xAA) << "byte " << i;
    }
    for (int i = 128 * 3; i < 768; ++i) {
      ASSERT_EQ(current[i], 0xAA) << "byte " << i;
    }
  }
}

}  // namespace
}  // namespace virdanix::effects
