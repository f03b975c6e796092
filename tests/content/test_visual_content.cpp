// The built-in lettering, page text and picture colours, and the picture and end-screen files the
// build writes: the limits the star field, the page writer and the loaders rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "content/Content.h"

namespace virdanix::content {
namespace {

constexpr int kSheetWidth = 272;

struct Cell {
  char code;
  int x;
  int y;
};

// Where the page writer's glyph table looks for each character with a glyph of its own.
std::vector<Cell> CellsWithGlyphs() {
  std::vector<Cell> cells;
  constexpr int kRowY[] = {0, 21, 41, 61};
  constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (size_t n = 0; n < kLetters.size(); ++n) {
    cells.push_back({kLetters[n], static_cast<int>(n % 17) * 16, kRowY[n / 17]});
  }
  constexpr std::string_view kMarks = "!?:\"+-.,();";
  for (size_t n = 0; n < kMarks.size(); ++n) cells.push_back({kMarks[n], 16 + static_cast<int>(n) * 16, 61});
  return cells;
}

bool CellHasInk(int x, int y) {
  for (int r = 0; r < 20; ++r) {
    for (int c = 0; c < 16; ++c) {
      if (kFontSheet[static_cast<size_t>((y + r) * kSheetWidth + x + c)] != 0) return true;
    }
  }
  return false;
}

std::vector<uint8_t> ReadDataFile(const char* name) {
  const std::filesystem::path path = std::filesystem::path(VIRDANIX_DATA_DIR) / name;
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(VisualFontSheet, InkIsOnlyTheTextColoursTheFontUses) {
  for (size_t i = 0; i < kFontSheet.size(); ++i) {
    const uint8_t v = kFontSheet[i];
    ASSERT_TRUE(v == 0 || (v >= 0x40 && v <= 0x4E)) << "pixel " << i % kSheetWidth << "," << i / kSheetWidth
                                                     << " holds " << int{v};
  }
}

TEST(VisualFontSheet, EveryGlyphSitsInItsCellAndNothingElseHasInk) {
  for (const Cell& cell : CellsWithGlyphs()) {
    EXPECT_TRUE(CellHasInk(cell.x, cell.y)) << "no glyph for '" << cell.code << "' at " << cell.x << "," << cell.y;
  }
  // The space and the cells without a code are blank, and so is line 20 between the first two rows.
  for (int x : {192, 208, 224, 240, 256}) EXPECT_FALSE(CellHasInk(x, 61)) << "cell at x " << x;
  for (int x = 0; x < kSheetWidth; ++x) EXPECT_EQ(kFontSheet[static_cast<size_t>(20 * kSheetWidth + x)], 0);
}

TEST(VisualPageText, OnlyCharactersWithGlyphsAndTheFirstPageBlank) {
  std::string withGlyphs = " ";
  for (const Cell& cell : CellsWithGlyphs()) withGlyphs += cell.code;
  for (size_t i = 0; i < kPageText.size(); ++i) {
    EXPECT_NE(withGlyphs.find(static_cast<char>(kPageText[i])), std::string::npos)
        << "page " << i / 100 + 1 << " line " << i % 100 / 20 + 1 << " has code " << int{kPageText[i]};
  }
  EXPECT_TRUE(std::all_of(kPageText.begin(), kPageText.begin() + 100, [](uint8_t c) { return c == ' '; }));
  for (int page = 1; page < 14; ++page) {
    const auto first = kPageText.begin() + page * 100;
    EXPECT_TRUE(std::any_of(first, first + 100, [](uint8_t c) { return c != ' '; })) << "page " << page + 1;
  }
}

TEST(VisualPicture, FileHoldsTheBackgroundAndTheFortySevenColoursOnly) {
  const std::vector<uint8_t> picture = ReadDataFile("virdanix.001");
  ASSERT_EQ(picture.size(), 64000u);
  EXPECT_EQ(*std::max_element(picture.begin(), picture.end()), 47);
  // The stars cross screen lines 109..399, source lines 72 and below: they need black there.
  EXPECT_GT(std::count(picture.begin() + 72 * 320, picture.end(), 0), 128 * 320 / 4);
  for (uint8_t component : kPictureColours) EXPECT_LE(component, 63);
}

TEST(VisualEndScreen, FileIsEighteenRowsOfEightyCells) {
  EXPECT_EQ(ReadDataFile("virdanix.002").size(), 2880u);
}

}  // namespace
}  // namespace virdanix::content
