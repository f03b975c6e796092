#include "effects/PageWriter.h"

#include "effects/GlyphTable.h"

namespace virdanix::effects {

void PageWriter::WriteNextChar() {
  const uint8_t code = pageText_[TextIndex];
  const auto x = static_cast<uint16_t>(TextColumn * 16);
  const auto y = static_cast<uint16_t>(296 + TextRow * 21);
  DrawGlyph(code, x, y);
  ++TextColumn;
  ++TextIndex;
  if (TextColumn == 20) {
    TextColumn = 0;
    ++TextRow;
  }
  if (TextRow == 5) {
    TextRow = 0;
  }
  if (TextIndex == kPageTextBytes) {
    TextIndex = 0;
  }
}

void PageWriter::DrawGlyph(uint8_t code, uint16_t x, uint16_t y) {
  // A code outside the table's range has no entry to look up; like the other codes without a glyph of
  // their own it draws the glyph of A.
  const GlyphPosition glyph =
      code >= kFirstGlyphCode && code <= kLastGlyphCode ? GlyphTable[code - kFirstGlyphCode] : GlyphPosition{};
  const uint16_t pageX = pageFlag_ == 0 ? uint16_t{320} : uint16_t{0};
  // Every pixel is written, the 0 pixels too, so a glyph replaces its whole cell.
  for (uint16_t r = 0; r < 20; ++r) {
    for (uint16_t c = 0; c < 16; ++c) {
      const uint8_t colour = fontSheet_[(glyph.y + r) * kFontSheetWidth + glyph.x + c];
      screen_.PutPixel(static_cast<uint16_t>(x + c + pageX), static_cast<uint16_t>(y + r), colour);
    }
  }
}

}  // namespace virdanix::effects
