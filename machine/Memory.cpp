#include "machine/Memory.h"

#include "machine/Vga.h"

namespace virdanix::machine {
namespace {

constexpr uint32_t kGraphicsWindow = 0xA0000;
constexpr uint32_t kTextWindow = 0xB8000;
constexpr uint32_t kTextWindowEnd = 0xC0000;

}  // namespace

Memory::Memory(Vga& vga) : vga_(vga), ram_(kSize, 0) {}

uint8_t Memory::Read8(uint32_t linear) const {
  linear %= kSize;
  if (linear >= kGraphicsWindow && linear < kGraphicsWindow + 0x10000) {
    return vga_.ReadWindow(static_cast<uint16_t>(linear - kGraphicsWindow));
  }
  if (linear >= kTextWindow && linear < kTextWindowEnd) {
    return vga_.ReadText(static_cast<uint16_t>(linear - kTextWindow));
  }
  return ram_[linear];
}

void Memory::Write8(uint32_t linear, uint8_t value) {
  linear %= kSize;
  if (linear >= kGraphicsWindow && linear < kGraphicsWindow + 0x10000) {
    vga_.WriteWindow(static_cast<uint16_t>(linear - kGraphicsWindow), value);
  } else if (linear >= kTextWindow && linear < kTextWindowEnd) {
    vga_.WriteText(static_cast<uint16_t>(linear - kTextWindow), value);
  } else {
    ram_[linear] = value;
  }
}

uint16_t Memory::Read16(uint32_t linear) const {
  return static_cast<uint16_t>(Read8(linear) | Read8(linear + 1) << 8);
}

void Memory::Write16(uint32_t linear, uint16_t value) {
  Write8(linear, static_cast<uint8_t>(value));
  Write8(linear + 1, static_cast<uint8_t>(value >> 8));
}

}  // namespace virdanix::machine
