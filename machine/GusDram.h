#pragma once
// The card's 1 MiB of sample memory. Every address wraps at 1 MiB, so no address a program or a
// position can form reaches outside it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "machine/ZeroedBytes.h"

namespace virdanix::machine::gus {

class Dram {
 public:
  static constexpr uint32_t kSize = 1u << 20;
  static constexpr uint32_t kMask = kSize - 1;

  // Past its end the storage repeats the first kWindow bytes, so that a vector load of kWindow bytes
  // from any address reads what a voice crossing the wrap reads.
  static constexpr uint32_t kWindow = 64;

  Dram() : bytes_(kSize + kWindow) {}

  uint8_t Read(uint32_t address) const { return bytes_[address & kMask]; }
  void Write(uint32_t address, uint8_t value) {
    address &= kMask;
    bytes_[address] = value;
    if (address < kWindow) bytes_[kSize + address] = value;
    written_ = std::max(written_, address + 1);
    ++generation_;
  }
  // All zero, as at power-on, in the storage it has. Only what was written needs clearing: a reset
  // after a small module costs kilobytes, not the mebibyte.
  void Clear() {
    std::memset(bytes_.data(), 0, written_);
    std::memset(&bytes_[kSize], 0, kWindow);
    written_ = 0;
    generation_ = 0;
  }
  // kWindow bytes from `address` on, wrapping at 1 MiB.
  const uint8_t* Window(uint32_t address) const { return &bytes_[address & kMask]; }
  // Changes with every write, so that a voice can tell whether the byte it rests on may have changed.
  uint64_t Generation() const { return generation_; }
  int32_t Signed(uint32_t address) const { return static_cast<int8_t>(bytes_[address & kMask]); }

 private:
  ZeroedBytes bytes_;
  uint32_t written_ = 0;  // every byte from here on is zero
  uint64_t generation_ = 0;
};

}  // namespace virdanix::machine::gus
