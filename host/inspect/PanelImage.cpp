/*
 * Keeps a pixel copy of the panel at a whole-number scale, together with the cells and DAC colours
 * it last drew, so that Draw can compare a new layout against them and repaint only what differs.
 * Draw walks the text rows and then the DAC strip. It paints each changed cell through DrawCell
 * and each changed swatch through DrawSwatch, and gathers the spans it touched through Changed,
 * which cuts them at the image's foot and merges each with a rectangle just above it. The first
 * Draw paints everything and reports the whole image as one rectangle. The returned span lasts
 * only until the next Draw.
 */
#include "host/inspect/PanelImage.h"

#include <algorithm>

#include "machine/TextFont.h"

namespace virdanix::host::inspect {
namespace {
constexpr int kSwatchesPerRow = 64;
// The 64 swatches fill the panel's 448 dots exactly, so a swatch row ends at the panel's right
// edge with nothing over.
constexpr int kSwatchWidth = kPanelColumns * PanelImage::kGlyphWidth / kSwatchesPerRow;  // 7 dots
}  // namespace

// Counts how many whole panels of 51 rows of 16 dots (816 pixels) fit: a height of 1700 gives 2,
// and any height under 1632 gives 1.
int PanelImage::ScaleFor(int height) { return std::max(1, height / (kPanelRows * kGlyphHeight)); }

int PanelImage::ShownWidth(int height) {
  constexpr int kPanelHeight = kPanelRows * kGlyphHeight;
  if (height >= kPanelHeight) return WidthAt(ScaleFor(height));
  // Below the panel's own height, the scale-1 width is shrunk in the same ratio and rounded to
  // nearest: a height of 400 gives (448 × 400 + 408) / 816 = 220.
  return std::max(1, (WidthAt(1) * height + kPanelHeight / 2) / kPanelHeight);
}

// The height need not match the panel's. A shorter image cuts off the panel's foot and a taller
// one shows paper below it, which is why every pixel starts as paper.
PanelImage::PanelImage(int scale, int height)
    : scale_(std::max(1, scale)),
      width_(WidthAt(scale_)),
      height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), kPanelPaper) {}

std::span<const scaling::Rect> PanelImage::Draw(const PanelLayout& layout) {
  // changed_ backs the returned span, so the previous Draw's rectangles are gone from here on.
  changed_.clear();
  const int cellWidth = kGlyphWidth * scale_;
  const int cellHeight = kGlyphHeight * scale_;
  // Changed cells of a row a few apart go in one rectangle: a rectangle more costs its taker more
  // than the few unchanged cells between.
  constexpr int kJoinedGap = 3;
  for (int row = 0; row < kPanelTextRows; ++row) {
    int first = -1;
    int last = -1;
    for (int column = 0; column < kPanelColumns; ++column) {
      const size_t at = static_cast<size_t>(row * kPanelColumns + column);
      const Cell& cell = layout.cells[at];
      if (drawn_ && cell == shownCells_[at]) continue;
      DrawCell(column, row, cell);
      shownCells_[at] = cell;
      // A run is split once three or more unchanged cells lie between changes: changes in columns
      // 5 and 8 make one rectangle over 5 to 8, while changes in 5 and 9 make two.
      if (first >= 0 && column - last > kJoinedGap) {
        Changed({first * cellWidth, row * cellHeight, (last + 1 - first) * cellWidth, cellHeight});
        first = -1;
      }
      if (first < 0) first = column;
      last = column;
    }
    if (first >= 0) Changed({first * cellWidth, row * cellHeight, (last + 1 - first) * cellWidth, cellHeight});
  }
  const int swatchWidth = kSwatchWidth * scale_;
  for (int row = 0; row < kDacRows; ++row) {
    int first = -1;
    int last = -1;
    for (int swatch = 0; swatch < kSwatchesPerRow; ++swatch) {
      const auto entry = static_cast<size_t>(row * kSwatchesPerRow + swatch);
      // Unlike text cells, a row's changed swatches always make one rectangle from the first to
      // the last, however far apart they are.
      if (drawn_ && layout.dac[entry] == shownDac_[entry]) continue;
      DrawSwatch(entry, layout.dac[entry]);
      shownDac_[entry] = layout.dac[entry];
      if (first < 0) first = swatch;
      last = swatch;
    }
    if (first >= 0) {
      Changed({first * swatchWidth, (kPanelTextRows + row) * cellHeight, (last + 1 - first) * swatchWidth, cellHeight});
    }
  }
  // The first Draw throws away the rectangles gathered above and reports the whole image instead,
  // so the paper below the panel is included.
  if (!drawn_) {
    changed_.assign(1, {0, 0, width_, height_});
    drawn_ = true;
  }
  return changed_;
}

// Cut at the image's foot, and joined to one that ends where it begins with the same columns.
void PanelImage::Changed(scaling::Rect rect) {
  // Rows are handled top-down, so a row whose changed span has the same columns as the one above
  // extends that rectangle instead of adding one.
  rect.height = std::min(rect.y + rect.height, height_) - rect.y;
  if (rect.height <= 0) return;
  for (scaling::Rect& above : changed_) {
    if (above.x == rect.x && above.width == rect.width && above.y + above.height == rect.y) {
      above.height += rect.height;
      return;
    }
  }
  changed_.push_back(rect);
}

void PanelImage::DrawCell(int column, int row, const Cell& cell) {
  // Each glyph is 16 bytes, one byte a line, with the top bit as the leftmost dot; each dot
  // becomes scale_ × scale_ pixels.
  const std::array<uint8_t, 16>& glyph = machine::kTextFont[cell.character];
  const int x0 = column * kGlyphWidth * scale_;
  for (int line = 0; line < kGlyphHeight; ++line) {
    for (int copy = 0; copy < scale_; ++copy) {
      const int y = (row * kGlyphHeight + line) * scale_ + copy;
      // Later lines only lie lower, so the first line past the image's foot ends the cell.
      if (y >= height_) return;
      uint32_t* out = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_) + x0;
      const uint8_t bits = glyph[static_cast<size_t>(line)];
      for (int dot = 0; dot < kGlyphWidth; ++dot) {
        const uint32_t colour = (bits >> (7 - dot) & 1u) != 0 ? cell.ink : cell.paper;
        if (scale_ == 1) {
          out[dot] = colour;
        } else {
          std::fill_n(out + dot * scale_, scale_, colour);
        }
      }
    }
  }
}

// A swatch a gap of paper below and to the right, so that neighbours of one colour stay apart.
void PanelImage::DrawSwatch(size_t entry, uint32_t colour) {
  const int x = static_cast<int>(entry % kSwatchesPerRow) * kSwatchWidth * scale_;
  const int y = (kPanelTextRows + static_cast<int>(entry / kSwatchesPerRow)) * kGlyphHeight * scale_;
  // At scale_ pixels a dot, the swatch is 6 of its 7 dots wide and 14 of 16 high.
  Fill(x, y, (kSwatchWidth - 1) * scale_, (kGlyphHeight - 2) * scale_, colour);
}

void PanelImage::Fill(int x, int y, int width, int height, uint32_t colour) {
  // Only rows are clipped. Swatches end by dot 447 of 448, so the width always stays inside the
  // row.
  for (int row = y; row < std::min(y + height, height_); ++row) {
    std::fill_n(pixels_.data() + static_cast<size_t>(row) * static_cast<size_t>(width_) + x, width, colour);
  }
}

}  // namespace virdanix::host::inspect
