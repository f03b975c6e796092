// The panel's drawing of a fixed snapshot: a layout kept from frame to frame, glyphs from the text
// font in their cell, the DAC's colours, whole-number scales, a second drawing that touches only the
// cells that changed, and the width of a panel made smaller for a low window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/inspect/PanelImage.h"
#include "host/inspect/PanelLayout.h"
#include "host/inspect/PanelShrink.h"
#include "machine/TextFont.h"

namespace virdanix::host::inspect {
namespace {

Snapshot Fixed() {
  Snapshot s;
  s.frame = 1999;
  s.phase = Phase::kPageHold;
  s.activeVoices = 20;
  s.mixRate = 30870;
  s.cardRunning = true;
  s.fade = {.textFadeStep = 64, .pictureFadeLeft = 0, .pageFadeLevel = 0, .textPage = 3, .textPages = 14};
  s.replay = {.running = true, .rowPlayed = true, .order = 3, .songLength = 19, .pattern = 3, .row = 22,
              .speed = 6, .tempo = 130, .channels = 4, .cells = {}};
  s.replay.cells[0] = {428, 1, 0x0A, 0x08};
  s.vga = {.textMode = false, .startAddress = 0x50, .shownPage = 1, .drawnPage = 0, .flips = 3,
           .lastFlipFrame = 1921, .dac = {}};
  s.vga.dac[3 * 5 + 0] = 63;  // entry 5 full red
  s.timer = {.divisor = 1193, .pitHz = 1000.15, .irq0Count = 24790, .replayPerSecond = 1000, .biosPerSecond = 18};
  s.voices[0] = {.mixed = true, .moving = true, .looping = false, .ramping = false, .sample = 4, .frequency = 0x0415,
                 .note = 35, .cents = -6, .volume = 0xD38, .pan = 2, .position = 1200, .loopStart = 1000, .end = 3000,
                 .sampleStart = 1000};
  return s;
}

std::vector<scaling::Rect> Rects(std::span<const scaling::Rect> rects) { return {rects.begin(), rects.end()}; }

std::string RowText(const PanelLayout& layout, int row) {
  std::string text;
  for (int column = 0; column < kPanelColumns; ++column) text += static_cast<char>(layout.At(column, row).character);
  return text;
}

// True when cell (column, row) of `image` shows `cell`'s glyph, dot for dot, at the image's scale.
bool ShowsCell(const PanelImage& image, int column, int row, const Cell& cell) {
  const int s = image.Scale();
  for (int y = 0; y < PanelImage::kGlyphHeight * s; ++y) {
    const uint8_t bits = machine::kTextFont[cell.character][static_cast<size_t>(y / s)];
    for (int x = 0; x < PanelImage::kGlyphWidth * s; ++x) {
      const uint32_t want = (bits >> (7 - x / s) & 1u) != 0 ? cell.ink : cell.paper;
      const uint32_t got = image.Row(row * PanelImage::kGlyphHeight * s + y)[column * PanelImage::kGlyphWidth * s + x];
      if (got != want) return false;
    }
  }
  return true;
}

TEST(Panel, LaysOutTheSnapshotsFigures) {
  PanelLayout layout;
  LayOut(Fixed(), layout);
  EXPECT_EQ(RowText(layout, 0).substr(0, 21), "frame 001999  0:28.52");
  EXPECT_NE(RowText(layout, 2).find("page 3 held"), std::string::npos) << RowText(layout, 2);
  EXPECT_NE(RowText(layout, 4).find("order 03/19  pattern 03  row 22  speed 6 130 BPM"), std::string::npos);
  EXPECT_EQ(RowText(layout, 5).substr(7, 10), "C-2 01 A08");
  EXPECT_NE(RowText(layout, 8).find("replay 1000/s  BIOS 18/s"), std::string::npos);
  EXPECT_NE(RowText(layout, 11).find("20 voices mixed at 30870 Hz"), std::string::npos);
  const std::string voice0 = RowText(layout, 14);
  EXPECT_EQ(voice0.substr(0, 10), "00 B-3  -6") << voice0;
  EXPECT_EQ(voice0.substr(31, 2), "04");
  EXPECT_EQ(voice0.substr(51, 4), "0415");
  EXPECT_EQ(layout.dac[5], 0xFF0000u);
  EXPECT_EQ(layout.dac[6], 0x000000u);
}

// A row is laid out again only when what it shows changes: as a voice plays through its sample (the
// block moving from cell to cell, or not) and its level and pan change, the layout kept from frame to
// frame stays the layout made afresh.
TEST(Panel, AKeptLayoutIsTheLayoutMadeAfresh) {
  Snapshot s = Fixed();
  PanelLayout kept;
  for (uint32_t position = 900; position <= 3100; position += 37) {
    s.voices[0].position = position;
    s.voices[0].volume = static_cast<uint16_t>(0xD38 - position / 500 * 64);
    s.voices[1] = s.voices[0];
    s.voices[1].looping = true;
    s.voices[1].pan = static_cast<uint8_t>(position / 700 % 16);
    LayOut(s, kept);
    PanelLayout fresh;
    LayOut(s, fresh);
    ASSERT_EQ(kept.cells, fresh.cells) << "position " << position << ": " << RowText(kept, 14) << " / "
                                       << RowText(fresh, 14);
  }
}

TEST(Panel, DrawsEachCellsGlyphAndTheDacAtAWholeScale) {
  PanelLayout layout;
  LayOut(Fixed(), layout);
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    PanelImage image(scale, kPanelRows * PanelImage::kGlyphHeight * scale + 10);
    EXPECT_EQ(PanelImage::ScaleFor(image.Height()), scale);
    const std::vector<scaling::Rect> drawn = Rects(image.Draw(layout));
    EXPECT_EQ(drawn, std::vector<scaling::Rect>({{0, 0, image.Width(), image.Height()}}));
    EXPECT_EQ(image.Width(), 448 * scale);
    for (const auto& [column, row] : {std::pair{0, 0}, {6, 0}, {7, 5}, {3, 14}, {55, 46}}) {
      EXPECT_TRUE(ShowsCell(image, column, row, layout.At(column, row))) << column << "," << row;
    }
    // Entry 5 of the DAC: the sixth swatch of the first strip row, 7 dots wide.
    const int stripTop = kPanelTextRows * PanelImage::kGlyphHeight * scale;
    EXPECT_EQ(image.Row(stripTop)[5 * 7 * scale], 0xFF0000u);
    EXPECT_EQ(image.Row(stripTop)[6 * 7 * scale - 1], kPanelPaper);  // the gap after it
    EXPECT_EQ(image.Row(image.Height() - 1)[0], kPanelPaper);        // below the panel
  }
}

TEST(Panel, DrawsAgainOnlyWhatChanged) {
  Snapshot s = Fixed();
  PanelLayout layout;
  LayOut(s, layout);
  PanelImage image(1, kPanelRows * PanelImage::kGlyphHeight);
  image.Draw(layout);
  EXPECT_TRUE(image.Draw(layout).empty());

  s.voices[3] = s.voices[0];  // a voice starts on row 17
  s.voices[3].volume = 0;     // silent: its level bar stays empty, and the cells of a gap stay apart
  s.voices[4] = s.voices[3];  // and the same on row 18
  s.vga.dac[3 * 70 + 2] = 63;  // entry 70 blue: the seventh swatch of the second strip row
  LayOut(s, layout);
  const std::vector<uint32_t> before(image.Pixels().begin(), image.Pixels().end());
  const std::vector<scaling::Rect> drawn = Rects(image.Draw(layout));
  constexpr int h = PanelImage::kGlyphHeight;
  constexpr int w = PanelImage::kGlyphWidth;
  // Rows 17 and 18 alike: rectangles two rows high, apart where unchanged cells part them; the swatch.
  ASSERT_GE(drawn.size(), 3u);
  for (size_t i = 0; i + 1 < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].y, 17 * h) << i;
    EXPECT_EQ(drawn[i].height, 2 * h) << i;
  }
  EXPECT_EQ(drawn.back(), (scaling::Rect{6 * 7, (kPanelTextRows + 1) * h, 7, h}));
  const auto inside = [&](int x, int y) {
    return std::ranges::any_of(drawn, [&](const scaling::Rect& r) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; });
  };
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (inside(x, y)) continue;
      ASSERT_EQ(image.Row(y)[x], before[static_cast<size_t>(y * image.Width() + x)]) << x << "," << y;
    }
  }
  for (int column = 0; column < kPanelColumns; ++column) {
    EXPECT_TRUE(ShowsCell(image, column, 17, layout.At(column, 17))) << column;
    if (!(layout.At(column, 17) == layout.At(column, 16))) {
      EXPECT_TRUE(inside(column * w, 17 * h)) << column;
    }
  }
}

// Made smaller, a pixel is the mean of the panel's pixels under it: paper stays paper, a glyph's cell
// keeps its ink and paper in proportion; and after a change only what covers it is made again.
TEST(Panel, MadeSmallerEachPixelIsTheMeanOfWhatItCovers) {
  Snapshot s = Fixed();
  PanelLayout layout;
  LayOut(s, layout);
  PanelImage image(1, kPanelRows * PanelImage::kGlyphHeight);
  PanelShrink shrunk(image, 224, 408);
  const std::vector<scaling::Rect> whole = Rects(image.Draw(layout));
  EXPECT_EQ(Rects(shrunk.Update(whole)), std::vector<scaling::Rect>({{0, 0, 224, 408}}));
  const auto mean = [&](int x, int y) {
    uint32_t sum[3] = {};
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) {
        const uint32_t p = image.Row(2 * y + dy)[2 * x + dx];
        for (int c = 0; c < 3; ++c) sum[c] += p >> (16 - 8 * c) & 0xFF;
      }
    }
    uint32_t colour = 0;
    for (int c = 0; c < 3; ++c) colour |= (sum[c] + 2) / 4 << (16 - 8 * c);
    return colour;
  };
  for (const auto& [x, y] : {std::pair{0, 0}, {3, 5}, {100, 120}, {223, 407}}) EXPECT_EQ(shrunk.Row(y)[x], mean(x, y)) << x << "," << y;
  EXPECT_EQ(shrunk.Row(407)[0], kPanelPaper);

  s.voices[5] = s.voices[0];  // row 19
  LayOut(s, layout);
  const std::span<const scaling::Rect> drawn = image.Draw(layout);
  const std::vector<uint32_t> before(shrunk.Row(0), shrunk.Row(0) + 224 * 408);
  const std::vector<scaling::Rect> made = Rects(shrunk.Update(drawn));
  ASSERT_FALSE(made.empty());
  for (const scaling::Rect& r : made) {
    EXPECT_GE(r.y, 19 * 8);
    EXPECT_LE(r.y + r.height, 20 * 8);
  }
  for (int y = 0; y < 408; ++y) {
    for (int x = 0; x < 224; ++x) {
      if (y >= 19 * 8 && y < 20 * 8) {
        EXPECT_EQ(shrunk.Row(y)[x], mean(x, y)) << x << "," << y;
      } else {
        ASSERT_EQ(shrunk.Row(y)[x], before[static_cast<size_t>(y * 224 + x)]) << x << "," << y;
      }
    }
  }
}

TEST(Panel, FitsALowWindowWithItsProportions) {
  EXPECT_EQ(PanelImage::ShownWidth(816), 448);
  EXPECT_EQ(PanelImage::ShownWidth(1631), 448);
  EXPECT_EQ(PanelImage::ShownWidth(1632), 896);
  EXPECT_EQ(PanelImage::ShownWidth(480), 264);  // 448 x 480 / 816 = 263.5
  EXPECT_EQ(PanelImage::ShownWidth(1), 1);
}

}  // namespace
}  // namespace virdanix::host::inspect
