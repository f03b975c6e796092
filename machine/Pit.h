#pragma once
// Counter 0 of the 8253/8254 as the program and the BIOS use it: mode 3, divisor written low byte then
// high byte after control word 36h, divisor 0 counting as 65536. It raises IRQ0 once per divisor
// clocks of 1193182 Hz. Counters 1 and 2 and read-back are not wired: nothing here uses them.
#include <cstdint>

#include "machine/Time.h"

namespace virdanix::machine {

class Pit {
 public:
  static constexpr uint32_t kDefaultDivisor = 65536;

  // True for ports 40h to 43h.
  static bool Decodes(uint16_t port) { return port >= 0x40 && port <= 0x43; }

  uint8_t In8(uint16_t port);
  void Out8(uint16_t port, uint8_t value);

  // When the next IRQ0 is due, and taking it: the schedule moves on by one period.
  Ticks NextIrq() const { return nextIrq_; }
  void TakeIrq();

  // The divisor now counting (1 to 65536) and the one written for the next period.
  uint32_t Divisor() const { return divisor_; }
  uint32_t PendingDivisor() const { return pendingDivisor_; }

  // IRQ0s taken since a divisor below 65536 was last written; 0 before any was.
  uint64_t FastIrqCount() const { return fastIrqCount_; }

 private:
  uint32_t divisor_ = kDefaultDivisor;
  uint32_t pendingDivisor_ = kDefaultDivisor;
  Ticks nextIrq_ = Ticks{kDefaultDivisor} * kTicksPerPitClock;
  bool expectHighByte_ = false;
  uint8_t lowByte_ = 0;
  bool counting_ = false;
  uint64_t fastIrqCount_ = 0;
};

}  // namespace virdanix::machine
