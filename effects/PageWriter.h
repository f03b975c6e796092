#pragma once
// Types the page text onto the hidden page, one 16 x 20 glyph a call, in a grid of 20 columns by 5
// rows at the foot of the page.
#include <cstddef>
#include <cstdint>
#include <span>

#include "display/Screen.h"

namespace virdanix::effects {

inline constexpr size_t kFontSheetWidth = 272;
inline constexpr size_t kFontSheetBytes = kFontSheetWidth * 81;
inline constexpr size_t kPageTextBytes = 1400;

class PageWriter {
 public:
  // The program's `PageFlag`: the page shown; the writer draws on the other one.
  PageWriter(display::Screen& screen, const uint8_t& PageFlag, std::span<const uint8_t, kFontSheetBytes> fontSheet,
             std::span<const uint8_t, kPageTextBytes> pageText)
      : screen_(screen), pageFlag_(PageFlag), fontSheet_(fontSheet), pageText_(pageText) {}

  void WriteNextChar();
  // Top-left corner (x, y) on the left page, moved to the right page while the left one is shown.
  void DrawGlyph(uint8_t code, uint16_t x, uint16_t y);

  uint16_t TextIndex = 0;
  uint16_t TextColumn = 0;
  uint16_t TextRow = 0;

 private:
  display::Screen& screen_;
  const uint8_t& pageFlag_;
  std::span<const uint8_t, kFontSheetBytes> fontSheet_;
  std::span<const uint8_t, kPageTextBytes> pageText_;
};

}  // namespace virdanix::effects
