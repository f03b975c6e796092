#pragma once
// The 8x16 glyphs of the VGA text mode, one per code page 437 character; bit 7 of a line is the
// leftmost dot.
#include <array>
#include <cstdint>

namespace virdanix::machine {

extern const std::array<std::array<uint8_t, 16>, 256> kTextFont;

}  // namespace virdanix::machine
