#include <gtest/gtest.h>

#include "effects/GlyphTable.h"

namespace virdanix::effects {
namespace {

GlyphPosition Entry(char code) {
  return GlyphTable[static_cast<uint8_t>(code) - kFirstGlyphCode];
}

TEST(GlyphTable, CellsOfTheSheet) {
  struct Case {
    char code;
    uint16_t x;
    uint16_t y;
  };
  const Case cases[] = {
      {'A', 0, 0},    {'Q', 256, 0},  {'R', 0, 21},   {'Z', 128, 21}, {'a', 144, 21}, {'h', 256, 21},
      {'i', 0, 41},   {'y', 256, 41}, {'z', 0, 61},   {'!', 16, 61},  {'?', 32, 61},  {':', 48, 61},
      {'"', 64, 61},  {'+', 80, 61},  {'-', 96, 61},  {'.', 112, 61}, {',', 128, 61}, {'(', 144, 61},
      {')', 160, 61}, {';', 176, 61}, {' ', 240, 61},
      // Codes without a cell of their own: the glyph of A.
      {'#', 0, 0},    {'\'', 0, 0},   {'*', 0, 0},    {'/', 0, 0},    {'0', 0, 0},    {'9', 0, 0},
      {'<', 0, 0},    {'>', 0, 0},    {'@', 0, 0},    {'[', 0, 0},    {'`', 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Entry(c.code).x, c.x) << c.code;
    EXPECT_EQ(Entry(c.code).y, c.y) << c.code;
  }
}

TEST(GlyphTable, NoTwoCodesShareACellExceptTheGlyphOfA) {
  for (int a = kFirstGlyphCode; a <= kLastGlyphCode; ++a) {
    for (int b = a + 1; b <= kLastGlyphCode; ++b) {
      const GlyphPosition pa = GlyphTable[a - kFirstGlyphCode];
      const GlyphPosition pb = GlyphTable[b - kFirstGlyphCode];
      if (pa.x == 0 && pa.y == 0) {
        continue;
      }
      EXPECT_FALSE(pa.x == pb.x && pa.y == pb.y) << a << " and " << b;
    }
  }
}

}  // namespace
}  // namespace virdanix::effects
