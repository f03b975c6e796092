#pragma once
// The 1 MiB real-mode address space. Linear addresses wrap at 1 MiB; A0000h-AFFFFh is the VGA's
// planar window and B8000h-BFFFFh its text cells, everything else is plain RAM.
#include <cstdint>
#include <span>

#include "machine/Pc.h"
#include "machine/ZeroedBytes.h"

namespace virdanix::machine {

class Memory {
 public:
  static constexpr uint32_t kSize = 0x100000;

  explicit Memory(Vga& vga);

  static uint32_t Linear(SegOff address) {
    return ((uint32_t{address.segment} << 4) + address.offset) % kSize;
  }

  uint8_t Read8(uint32_t linear) const;
  void Write8(uint32_t linear, uint8_t value);
  // Little-endian words; the high byte is at the next linear address, wrapping at 1 MiB.
  uint16_t Read16(uint32_t linear) const;
  void Write16(uint32_t linear, uint16_t value);
  // As Write8 of each byte in turn from `linear` on; plain RAM takes a run in one copy.
  void Write(uint32_t linear, std::span<const uint8_t> bytes);
  void Fill(uint32_t linear, uint32_t count, uint8_t value);
  // Power-on contents, in the storage the memory already has.
  void Clear();

 private:
  // The bytes from `linear` (below kSize) to the next device window or the wrap, whichever is nearer.
  static uint32_t PlainRunFrom(uint32_t linear);

  Vga& vga_;
  ZeroedBytes ram_;
  uint32_t written_ = 0;  // every byte of RAM from here on is zero
};

}  // namespace virdanix::machine
