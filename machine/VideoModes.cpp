#include "machine/VideoModes.h"

#include "machine/Vga.h"

namespace virdanix::machine {
namespace {

struct ModeRegisters {
  uint8_t mode;
  uint8_t miscOutput;
  std::array<uint8_t, 5> sequencer;
  std::array<uint8_t, 9> graphics;
  std::array<uint8_t, 25> crtc;
  std::array<uint8_t, 21> attribute;
};

constexpr ModeRegisters kModes[] = {
    {0x03,
     0x67,
     {0x03, 0x00, 0x03, 0x00, 0x02},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
     {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
      0x0C, 0x00, 0x0F, 0x08, 0x00}},
    {0x13,
     0x63,
     {0x03, 0x01, 0x0F, 0x00, 0x0E},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
     {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
     {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
      0x41, 0x00, 0x0F, 0x00, 0x00}},
};

// Which EGA colour each of the 16 text attributes shows (brown is 14h, not 06h).
constexpr std::array<uint8_t, 16> kTextColourEga = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                     0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

void PutEga(std::array<uint8_t, 768>& dac, unsigned entry, unsigned ega) {
  for (unsigned c = 0; c < 3; ++c) {
    const unsigned shift = 2 - c;  // red is bit 2 (and 5), green bit 1, blue bit 0
    dac[entry * 3 + c] = static_cast<uint8_t>(((ega >> shift) & 1u) * 42 + ((ega >> (shift + 3)) & 1u) * 21);
  }
}

}  // namespace

std::array<uint8_t, 768> DefaultTextDac() {
  std::array<uint8_t, 768> dac{};
  for (unsigned entry = 0; entry < 64; ++entry) PutEga(dac, entry, entry);
  return dac;
}

std::array<uint8_t, 768> DefaultVgaDac() {
  std::array<uint8_t, 768> dac{};
  for (unsigned entry = 0; entry < 16; ++entry) PutEga(dac, entry, kTextColourEga[entry]);
  constexpr std::array<uint8_t, 16> kGreys = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (unsigned i = 0; i < 16; ++i) {
    for (unsigned c = 0; c < 3; ++c) dac[(16 + i) * 3 + c] = kGreys[i];
  }
  // Each wheel runs from blue through magenta, red, yellow, green and cyan back towards blue with
  // five levels per component, from the wheel's floor (its saturation) to its ceiling (intensity).
  constexpr std::array<std::array<uint8_t, 5>, 9> kLevels = {{
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  }};
  // Level index of red, green and blue for each of the 24 hues.
  constexpr std::array<std::array<uint8_t, 3>, 24> kHues = {{
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
  }};
  unsigned entry = 32;
  for (const auto& levels : kLevels) {
    for (const auto& hue : kHues) {
      for (unsigned c = 0; c < 3; ++c) dac[entry * 3 + c] = levels[hue[c]];
      ++entry;
    }
  }
  return dac;  // 248-255 stay black
}

bool LoadVideoMode(Vga& vga, uint8_t mode) {
  for (const ModeRegisters& registers : kModes) {
    if (registers.mode != mode) continue;
    vga.Out8(0x3C2, registers.miscOutput);
    for (uint8_t i = 0; i < registers.sequencer.size(); ++i) vga.SetSequencer(i, registers.sequencer[i]);
    for (uint8_t i = 0; i < registers.graphics.size(); ++i) vga.SetGraphics(i, registers.graphics[i]);
    for (uint8_t i = 0; i < registers.crtc.size(); ++i) vga.SetCrtc(i, registers.crtc[i]);
    for (uint8_t i = 0; i < registers.attribute.size(); ++i) vga.SetAttribute(i, registers.attribute[i]);
    vga.SetDac(mode == 0x13 ? DefaultVgaDac() : DefaultTextDac());
    return true;
  }
  return false;
}

}  // namespace virdanix::machine
