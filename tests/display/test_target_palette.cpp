#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "display/Palette.h"

namespace virdanix::display {
namespace {

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

Rgb Entry(const Palette& palette, int entry) {
  const auto i = static_cast<size_t>(entry * 3);
  return {palette[i], palette[i + 1], palette[i + 2]};
}

TEST(MakeTargetPalette, TheShowsColourMap) {
  std::array<uint8_t, kPictureColourBytes> pictureColours{};
  for (size_t i = 0; i < pictureColours.size(); ++i) {
    pictureColours[i] = static_cast<uint8_t>(1 + i % 63);
  }
  const Palette target = MakeTargetPalette(pictureColours);

  struct Case {
    int entry;
    Rgb rgb;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},       {1, {1, 2, 3}},       {47, {13, 14, 15}},   {48, {35, 35, 35}},
      {49, {48, 48, 48}},   {50, {63, 63, 63}},   {51, {0, 0, 0}},      {63, {0, 0, 0}},
      {64, {9, 9, 25}},     {66, {61, 61, 63}},   {71, {21, 9, 9}},     {77, {63, 63, 61}},
      {78, {5, 5, 9}},      {79, {0, 0, 0}},      {128, {0, 0, 0}},     {255, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Entry(target, c.entry), c.rgb) << "entry " << c.entry;
  }
  for (int i = 0; i < 16; ++i) {
    for (int band = 1; band < 4; ++band) {
      EXPECT_EQ(Entry(target, 64 + 16 * band + i), Entry(target, 64 + i)) << "band " << band << " entry " << i;
    }
  }
  for (int entry = 128; entry < 256; ++entry) {
    EXPECT_EQ(Entry(target, entry), (Rgb{0, 0, 0})) << "entry " << entry;
  }
}

}  // namespace
}  // namespace virdanix::display
