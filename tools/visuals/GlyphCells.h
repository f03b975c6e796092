#pragma once
// Where each character's glyph sits in the 272 x 81 font sheet: A..Q, R..h, i..y in the first three
// rows of 17 cells, then z and the marks in the fourth; the rows start at lines 0, 21, 41 and 61.
#include <cstdint>
#include <optional>

namespace virdanix::tools::visuals {

inline constexpr int kSheetWidth = 272;
inline constexpr int kSheetHeight = 81;
inline constexpr int kGlyphWidth = 16;
inline constexpr int kGlyphHeight = 20;

struct GlyphCell {
  int x = 0;
  int y = 0;
};

// The cell of a character that has a glyph of its own (letters, the space and ! ? : " + - . , ( ) ;).
std::optional<GlyphCell> CellOf(char32_t c);

}  // namespace virdanix::tools::visuals
