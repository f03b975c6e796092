#pragma once
// An image of the whole DAC: entry i is bytes 3i, 3i + 1, 3i + 2 (red, green, blue), each 0..63.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace virdanix::display {

inline constexpr size_t kPaletteBytes = 768;
using Palette = std::array<uint8_t, kPaletteBytes>;

// The picture's own colours, entries 1..47, three components each.
inline constexpr size_t kPictureColourBytes = 47 * 3;

// The show's colour map: 0 black, 1..47 the picture, 48..50 the star greys, 64..79 the text colours,
// 80..127 three copies of the text colours (a star's layer over a letter), everything else black.
Palette MakeTargetPalette(std::span<const uint8_t, kPictureColourBytes> pictureColours);

}  // namespace virdanix::display
