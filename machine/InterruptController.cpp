#include "machine/InterruptController.h"

namespace virdanix::machine {
namespace {

constexpr uint8_t kNonSpecificEoi = 0x20;
constexpr uint8_t kSpecificEoi = 0x60;

}  // namespace

uint8_t InterruptController::In8(uint16_t port) const {
  if (port == 0x21) return imr_;
  return readIsr_ ? isr_ : irr_;
}

void InterruptController::Out8(uint16_t port, uint8_t value) {
  if (port == 0x21) {
    imr_ = value;
    return;
  }
  if ((value & 0x18) == 0x08) {  // OCW3: bits 1-0 = 10b read IRR, 11b read ISR
    if ((value & 0x02) != 0) readIsr_ = (value & 0x01) != 0;
    return;
  }
  if ((value & 0x18) != 0) return;  // an initialisation word
  if ((value & 0xE0) == kNonSpecificEoi) {
    isr_ = static_cast<uint8_t>(isr_ & (isr_ - 1u));  // the highest-priority line in service ends
  } else if ((value & 0xE0) == kSpecificEoi) {
    isr_ = static_cast<uint8_t>(isr_ & ~(1u << (value & 7u)));
  }
}

void InterruptController::Acknowledge(unsigned line) {
  const uint8_t bit = static_cast<uint8_t>(1u << (line & 7u));
  irr_ = static_cast<uint8_t>(irr_ & ~bit);
  isr_ |= bit;
}

}  // namespace virdanix::machine
