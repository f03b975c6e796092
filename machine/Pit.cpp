#include "machine/Pit.h"

namespace virdanix::machine {

namespace {
constexpr uint16_t kCounter0Port = 0x40;
constexpr uint16_t kControlPort = 0x43;
constexpr uint8_t kSelectMask = 0xC0;    // bits 6-7: counter
constexpr uint8_t kAccessMask = 0x30;    // bits 4-5: 00 latch, 11 low then high byte
constexpr uint8_t kAccessLowHigh = 0x30;
}  // namespace

// The counter is never read by the program or the BIOS; a read sees an idle bus.
uint8_t Pit::In8(uint16_t /*port*/) { return 0xFF; }

void Pit::Out8(uint16_t port, uint8_t value) {
  if (port == kControlPort) {
    // Only counter 0 in the low-then-high access mode is wired; any control word for it restarts the
    // byte sequence, as the chip does.
    if ((value & kSelectMask) == 0 && (value & kAccessMask) == kAccessLowHigh) expectHighByte_ = false;
    return;
  }
  if (port != kCounter0Port) return;
  if (!expectHighByte_) {
    lowByte_ = value;
    expectHighByte_ = true;
    return;
  }
  expectHighByte_ = false;
  const uint32_t written = static_cast<uint32_t>(lowByte_) | static_cast<uint32_t>(value) << 8;
  // The chip reloads at the end of its current cycle; we take the simpler and documented choice of
  // letting the IRQ already scheduled fall where it was and counting the new divisor from there.
  pendingDivisor_ = written == 0 ? kDefaultDivisor : written;
  if (pendingDivisor_ < kDefaultDivisor) {
    counting_ = true;
    fastIrqCount_ = 0;
  }
}

void Pit::TakeIrq() {
  divisor_ = pendingDivisor_;
  nextIrq_ += Ticks{divisor_} * kTicksPerPitClock;
  if (counting_) ++fastIrqCount_;
}

}  // namespace virdanix::machine
