#pragma once
// The register sets and default palettes the video BIOS loads for the two modes this PC offers:
// 03h (80x25 colour text, 9-dot cells) and 13h (320x200, 256 colours, chain 4).
#include <array>
#include <cstdint>

namespace virdanix::machine {

class Vga;

// The 64 colours an EGA-compatible attribute value 0-63 stands for: bits 2/1/0 add two thirds of
// red/green/blue, bits 5/4/3 one third.
std::array<uint8_t, 768> DefaultTextDac();

// The VGA's 256-colour default: the 16 text colours, a 16-step grey ramp, nine 24-hue wheels
// (three intensities by three saturations), then eight blacks.
std::array<uint8_t, 768> DefaultVgaDac();

// Loads every register of the mode and its palette; leaves video memory alone. False for a mode
// this PC does not have.
bool LoadVideoMode(Vga& vga, uint8_t mode);

}  // namespace virdanix::machine
