#include "host/inspect/PanelImage.h"

#include <algorithm>

#include "machine/TextFont.h"

namespace virdanix::host::inspect {
namespace {
constexpr int kSwatchesPerRow = 64;
constexpr int kSwatchWidth = kPanelColumns * PanelImage::kGlyphWidth / kSwatchesPerRow;  // 7 dots
}  // namespace

int PanelImage::ScaleFor(int height) { return std::max(1, height / (kPanelRows * kGlyphHeight)); }

PanelImage::PanelImage(int scale, int height)
    : scale_(std::max(1, scale)),
      width_(WidthAt(scale_)),
      height_(std::max(1, height)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), kPanelPaper) {}

RowSpan PanelImage::Draw(const PanelLayout& layout) {
  const int cellHeight = kGlyphHeight * scale_;
  int firstRow = kPanelRows;
  int lastRow = -1;
  for (int row = 0; row < kPanelTextRows; ++row) {
    for (int column = 0; column < kPanelColumns; ++column) {
      const Cell& cell = layout.At(column, row);
      if (drawn_ && cell == shown_.At(column, row)) continue;
      DrawCell(column, row, cell);
      firstRow = std::min(firstRow, row);
      lastRow = std::max(lastRow, row);
    }
  }
  for (size_t entry = 0; entry < layout.dac.size(); ++entry) {
    if (drawn_ && layout.dac[entry] == shown_.dac[entry]) continue;
    DrawSwatch(entry, layout.dac[entry]);
    const int row = kPanelTextRows + static_cast<int>(entry) / kSwatchesPerRow;
    firstRow = std::min(firstRow, row);
    lastRow = std::max(lastRow, row);
  }
  shown_ = layout;
  drawn_ = true;
  if (lastRow < 0) return {};
  const int top = std::min(firstRow * cellHeight, height_);
  const int bottom = std::min((lastRow + 1) * cellHeight, height_);
  return {top, bottom - top};
}

void PanelImage::DrawCell(int column, int row, const Cell& cell) {
  const std::array<uint8_t, 16>& glyph = machine::kTextFont[cell.character];
  const int x0 = column * kGlyphWidth * scale_;
  for (int line = 0; line < kGlyphHeight; ++line) {
    for (int copy = 0; copy < scale_; ++copy) {
      const int y = (row * kGlyphHeight + line) * scale_ + copy;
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
  Fill(x, y, (kSwatchWidth - 1) * scale_, (kGlyphHeight - 2) * scale_, colour);
}

void PanelImage::Fill(int x, int y, int width, int height, uint32_t colour) {
  for (int row = y; row < std::min(y + height, height_); ++row) {
    std::fill_n(pixels_.data() + static_cast<size_t>(row) * static_cast<size_t>(width_) + x, width, colour);
  }
}

}  // namespace virdanix::host::inspect
