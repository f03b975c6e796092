#pragma once
// The panel drawn in pixels at the size it is shown, with the text mode's 8x16 glyphs at a whole
// number of pixels per dot, so that every glyph stays sharp. From one layout to the next only the
// cells that changed are drawn again, and the rectangles they make are what a window has to update.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/inspect/PanelLayout.h"
#include "host/scaling/Scaling.h"

namespace virdanix::host::inspect {

class PanelImage {
 public:
  static constexpr int kGlyphWidth = 8;
  static constexpr int kGlyphHeight = 16;

  // The largest scale whose panel fits in `height` pixels, at least 1.
  static int ScaleFor(int height);
  static int WidthAt(int scale) { return kPanelColumns * kGlyphWidth * scale; }
  // The width of the panel shown `height` pixels high: at that scale, or where even scale 1 is too
  // high, made smaller to fit with its proportions.
  static int ShownWidth(int height);

  // `height` pixels high, the panel at the top and its paper below.
  PanelImage(int scale, int height);

  // Draws what changed since the last layout; returns the rectangles it drew, none
  // when nothing changed. The first drawing returns the whole image.
  std::span<const scaling::Rect> Draw(const PanelLayout& layout);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int Scale() const { return scale_; }
  // 0x00RRGGBB, Width() a row.
  std::span<const uint32_t> Pixels() const { return pixels_; }
  const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_); }

 private:
  void DrawCell(int column, int row, const Cell& cell);
  void DrawSwatch(size_t entry, uint32_t colour);
  void Fill(int x, int y, int width, int height, uint32_t colour);
  void Changed(scaling::Rect rect);

  int scale_;
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
  std::array<Cell, kPanelColumns * kPanelTextRows> shownCells_{};
  std::array<uint32_t, 256> shownDac_{};
  bool drawn_ = false;
  std::vector<scaling::Rect> changed_;
};

}  // namespace virdanix::host::inspect
