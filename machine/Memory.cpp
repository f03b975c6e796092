#include "machine/Memory.h"

#include "machine/Vga.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace virdanix::machine {
namespace {

constexpr uint32_t kGraphicsWindow = 0xA0000;
constexpr uint32_t kTextWindow = 0xB8000;
constexpr uint32_t kTextWindowEnd = 0xC0000;

}  // namespace

Memory::Memory(Vga& vga) : vga_(vga), ram_(kSize) {}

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
    written_ = std::max(written_, linear + 1);
  }
}

uint32_t Memory::PlainRunFrom(uint32_t linear) {
  if (linear < kGraphicsWindow) return kGraphicsWindow - linear;
  if (linear >= kGraphicsWindow + 0x10000 && linear < kTextWindow) return kTextWindow - linear;
  if (linear >= kTextWindowEnd) return kSize - linear;
  return 0;
}

void Memory::Write(uint32_t linear, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    linear %= kSize;
    const size_t run = std::min<size_t>(PlainRunFrom(linear), bytes.size());
    if (run == 0) {
      Write8(linear++, bytes.front());
      bytes = bytes.subspan(1);
      continue;
    }
    std::memcpy(&ram_[linear], bytes.data(), run);
    written_ = std::max(written_, linear + static_cast<uint32_t>(run));
    linear += static_cast<uint32_t>(run);
    bytes = bytes.subspan(run);
  }
}

void Memory::Fill(uint32_t linear, uint32_t count, uint8_t value) {
  std::array<uint8_t, 4096> same;
  same.fill(value);
  while (count > 0) {
    const uint32_t part = std::min<uint32_t>(count, same.size());
    Write(linear, std::span(same).first(part));
    linear += part;
    count -= part;
  }
}

// Only what was written needs clearing: a reset after a small module costs kilobytes, not the mebibyte.
void Memory::Clear() {
  std::memset(ram_.data(), 0, written_);
  written_ = 0;
}

// Both bytes below the graphics window is the usual case: the vectors and the program's data.
uint16_t Memory::Read16(uint32_t linear) const {
  linear %= kSize;
  if (linear + 1 < kGraphicsWindow) return static_cast<uint16_t>(ram_[linear] | ram_[linear + 1] << 8);
  return static_cast<uint16_t>(Read8(linear) | Read8(linear + 1) << 8);
}

void Memory::Write16(uint32_t linear, uint16_t value) {
  Write8(linear, static_cast<uint8_t>(value));
  Write8(linear + 1, static_cast<uint8_t>(value >> 8));
}

}  // namespace virdanix::machine
