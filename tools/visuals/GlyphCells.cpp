#include "GlyphCells.h"

#include <string_view>

namespace virdanix::tools::visuals {

namespace {

constexpr int kRowY[] = {0, 21, 41, 61};
constexpr int kCellsPerRow = 17;
// The fourth row after z: the marks from x 16 on, three unused cells, then the space at x 240.
constexpr std::u32string_view kFourthRow = U"z!?:\"+-.,();___ ";

}  // namespace

std::optional<GlyphCell> CellOf(char32_t c) {
  int n = -1;
  if (c >= U'A' && c <= U'Z') n = static_cast<int>(c - U'A');
  if (c >= U'a' && c <= U'z') n = 26 + static_cast<int>(c - U'a');
  if (n >= 0 && n < 3 * kCellsPerRow) return GlyphCell{(n % kCellsPerRow) * kGlyphWidth, kRowY[n / kCellsPerRow]};
  if (c == U'_') return std::nullopt;
  const size_t slot = kFourthRow.find(c);
  if (slot == std::u32string_view::npos) return std::nullopt;
  return GlyphCell{static_cast<int>(slot) * kGlyphWidth, kRowY[3]};
}

}  // namespace virdanix::tools::visuals
