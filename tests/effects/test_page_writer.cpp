#include <gtest/gtest.h>

#include <array>

#include "display/Screen.h"
#include "effects/GlyphTable.h"
#include "effects/PageWriter.h"
#include "tests/display/IntroPc.h"

namespace virdanix::effects {
namespace {

// A sheet whose every cell pixel tells the cell and the pixel apart: 40h + (x + y) % 15 at (x, y)
// inside a cell, 0 on the blank line 20, and the space's cell all 0.
std::array<uint8_t, kFontSheetBytes> Sheet() {
  std::array<uint8_t, kFontSheetBytes> sheet{};
  for (unsigned y = 0; y < 81; ++y) {
    for (unsigned x = 0; x < kFontSheetWidth; ++x) {
      const bool spaceCell = y >= 61 && x >= 240 && x < 256;
      sheet[y * kFontSheetWidth + x] = y == 20 || spaceCell ? 0 : static_cast<uint8_t>(0x40 + (x + y) % 15);
    }
  }
  return sheet;
}

class PageWriterTest : public ::testing::Test {
 protected:
  PageWriterTest() {
    screen.SetPlanarMode();
    machine.pc.vga().FillPlanes(0x11);
    for (size_t i = 0; i < text.size(); ++i) {
      text[i] = static_cast<uint8_t>('A' + i % 52 % 26 + (i % 52 >= 26 ? 'a' - 'A' : 0));
    }
  }

  // Expects the glyph of code with its top-left corner at (x, y) of the virtual screen.
  void ExpectGlyph(uint8_t code, unsigned x, unsigned y) {
    const GlyphPosition glyph = GlyphTable[code - kFirstGlyphCode];
    for (unsigned r = 0; r < 20; ++r) {
      for (unsigned c = 0; c < 16; ++c) {
        ASSERT_EQ(machine.Pixel(x + c, y + r), sheet[(glyph.y + r) * kFontSheetWidth + glyph.x + c])
            << "code " << int{code} << " at " << x << "," << y << " pixel " << c << "," << r;
      }
    }
  }

  testing::IntroPc machine;
  display::Screen screen{machine.pc};
  uint8_t PageFlag = 0;
  std::array<uint8_t, kFontSheetBytes> sheet = Sheet();
  std::array<uint8_t, kPageTextBytes> text{};
  PageWriter writer{screen, PageFlag, sheet, text};
};

TEST_F(PageWriterTest, APageFillsTheGridOfTheHiddenPage) {
  for (int k = 0; k < 100; ++k) {
    writer.WriteNextChar();
  }
  for (unsigned k = 0; k < 100; ++k) {
    ExpectGlyph(text[k], 320 + 16 * (k % 20), 296 + 21 * (k / 20));
  }
  // The lines between the rows, and the shown page, are left alone.
  for (const unsigned y : {316u, 337u, 358u, 379u, 295u}) {
    for (unsigned x = 0; x < 640; ++x) {
      ASSERT_EQ(machine.Pixel(x, y), 0x11) << "x " << x << " y " << y;
    }
  }
  for (unsigned y = 290; y < 400; ++y) {
    ASSERT_EQ(machine.Pixel(100, y), 0x11) << "left page, line " << y;
  }
  EXPECT_EQ(writer.TextIndex, 100);
  EXPECT_EQ(writer.TextColumn, 0);
  EXPECT_EQ(writer.TextRow, 0);
}

TEST_F(PageWriterTest, WithTheRightPageShownItDrawsOnTheLeft) {
  PageFlag = 1;
  for (int k = 0; k < 21; ++k) {
    writer.WriteNextChar();
  }
  ExpectGlyph(text[0], 0, 296);
  ExpectGlyph(text[19], 304, 296);
  ExpectGlyph(text[20], 0, 317);
  EXPECT_EQ(machine.Pixel(320, 296), 0x11);
}

TEST_F(PageWriterTest, EveryPixelOfACellIsRedrawnSoASpaceClearsIt) {
  text[100] = ' ';
  for (int k = 0; k < 101; ++k) {
    writer.WriteNextChar();
  }
  for (unsigned r = 0; r < 20; ++r) {
    for (unsigned c = 0; c < 16; ++c) {
      ASSERT_EQ(machine.Pixel(320 + c, 296 + r), 0);
    }
  }
}

TEST_F(PageWriterTest, CodesWithoutAGlyphOfTheirOwnDrawTheGlyphOfA) {
  for (const uint8_t code : {uint8_t{'0'}, uint8_t{'#'}, uint8_t{'`'}, uint8_t{0x7B}, uint8_t{0x1F}, uint8_t{0xFF}}) {
    writer.DrawGlyph(code, 32, 338);
    ExpectGlyph('A', 320 + 32, 338);
    writer.DrawGlyph('z', 32, 338);  // a different glyph in between
    ExpectGlyph('z', 320 + 32, 338);
  }
}

TEST_F(PageWriterTest, TheTextStartsAgainAfterFourteenPages) {
  text[0] = 'Q';
  text[1399] = 'y';
  for (int k = 0; k < 1400; ++k) {
    writer.WriteNextChar();
  }
  ExpectGlyph('y', 320 + 304, 380);
  EXPECT_EQ(writer.TextIndex, 0);
  EXPECT_EQ(writer.TextColumn, 0);
  EXPECT_EQ(writer.TextRow, 0);
  writer.WriteNextChar();
  ExpectGlyph('Q', 320, 296);
}

}  // namespace
}  // namespace virdanix::effects
