#pragma once
// Where each character code from 20h to 7Ah finds its 16 x 20 glyph in the font sheet.
#include <array>
#include <cstdint>

namespace virdanix::effects {

struct GlyphPosition {
  uint16_t x = 0;
  uint16_t y = 0;
};

inline constexpr uint8_t kFirstGlyphCode = 0x20;
inline constexpr uint8_t kLastGlyphCode = 0x7A;

namespace detail {

constexpr std::array<GlyphPosition, kLastGlyphCode - kFirstGlyphCode + 1> MakeGlyphTable() {
  // Codes without a cell of their own keep x 0, y 0: the glyph of A.
  std::array<GlyphPosition, kLastGlyphCode - kFirstGlyphCode + 1> table{};
  constexpr uint16_t kSheetRowY[4] = {0, 21, 41, 61};
  const auto set = [&table](char code, uint16_t x, uint16_t y) {
    table[static_cast<uint8_t>(code) - kFirstGlyphCode] = {x, y};
  };
  // A..Z then a..z, 17 cells a sheet row.
  for (uint16_t n = 0; n < 52; ++n) {
    const char code = static_cast<char>(n < 26 ? 'A' + n : 'a' + (n - 26));
    set(code, static_cast<uint16_t>((n % 17) * 16), kSheetRowY[n / 17]);
  }
  // The rest of the last sheet row, after the z.
  constexpr struct {
    char code;
    uint16_t x;
  } kMarks[] = {{'!', 16},  {'?', 32},   {':', 48},   {'"', 64},   {'+', 80},   {'-', 96},
                {'.', 112}, {',', 128},  {'(', 144},  {')', 160},  {';', 176},  {' ', 240}};
  for (const auto& mark : kMarks) {
    set(mark.code, mark.x, 61);
  }
  return table;
}

}  // namespace detail

inline constexpr auto GlyphTable = detail::MakeGlyphTable();

}  // namespace virdanix::effects
