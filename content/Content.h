#pragma once
// The show's built-in content, generated at build time by the tools from the sources in assets/.
#include <array>
#include <cstdint>

namespace virdanix::content {

// 272 x 81 pixels, one palette index per byte: 0 or 40h..4Eh.
extern const std::array<uint8_t, 22032> kFontSheet;
// 14 pages of 5 lines of 20 characters, codes 20h..7Ah.
extern const std::array<uint8_t, 1400> kPageText;
// The picture's colours, palette entries 1 to 47: red, green, blue, each 0..63.
extern const std::array<uint8_t, 47 * 3> kPictureColours;

}  // namespace virdanix::content
