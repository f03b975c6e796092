#pragma once
// The card's 1 MiB of sample memory. Every address wraps at 1 MiB, so no address a program or a
// position can form reaches outside it.
#include <cstdint>
#include <vector>

namespace virdanix::machine::gus {

class Dram {
 public:
  static constexpr uint32_t kSize = 1u << 20;
  static constexpr uint32_t kMask = kSize - 1;

  Dram() : bytes_(kSize, 0) {}

  uint8_t Read(uint32_t address) const { return bytes_[address & kMask]; }
  void Write(uint32_t address, uint8_t value) {
    bytes_[address & kMask] = value;
    ++generation_;
  }
  // Changes with every write, so that a voice can tell whether the byte it rests on may have changed.
  uint64_t Generation() const { return generation_; }
  int32_t Signed(uint32_t address) const { return static_cast<int8_t>(bytes_[address & kMask]); }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t generation_ = 0;
};

}  // namespace virdanix::machine::gus
