#include "display/Palette.h"

#include <algorithm>

namespace virdanix::display {
namespace {

constexpr std::array<uint8_t, 16 * 3> kTextColours = {
    9,  9,  25,  // 64
    45, 45, 57,  // 65
    61, 61, 63,  // 66
    5,  5,  17,  // 67
    17, 17, 33,  // 68
    25, 25, 41,  // 69
    33, 33, 49,  // 70
    21, 9,  9,   // 71
    29, 17, 13,  // 72
    13, 5,  5,   // 73
    37, 29, 21,  // 74
    49, 41, 33,  // 75
    57, 53, 45,  // 76
    63, 63, 61,  // 77
    5,  5,  9,   // 78
    0,  0,  0,   // 79
};

// The star greys of layers 1, 2 and 3.
constexpr std::array<uint8_t, 3> kStarGreys = {35, 48, 63};

}  // namespace

Palette MakeTargetPalette(std::span<const uint8_t, kPictureColourBytes> pictureColours) {
  Palette palette{};
  std::ranges::copy(pictureColours, palette.begin() + 1 * 3);
  for (size_t layer = 0; layer < kStarGreys.size(); ++layer) {
    std::fill_n(palette.begin() + static_cast<std::ptrdiff_t>((48 + layer) * 3), 3, kStarGreys[layer]);
  }
  // The text band and its three star-over-text copies.
  for (size_t band = 0; band < 4; ++band) {
    std::ranges::copy(kTextColours, palette.begin() + static_cast<std::ptrdiff_t>((64 + 16 * band) * 3));
  }
  return palette;
}

}  // namespace virdanix::display
