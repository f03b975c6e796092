#pragma once
// The first 8259 as the BIOS leaves it: vectors 08h-0Fh for lines 0-7, fixed priority with line 0
// highest, edge requests held in the IRR until the CPU takes them. Port 20h takes the end-of-interrupt
// commands and OCW3's IRR/ISR read select; port 21h is the mask register. Initialisation words are
// not taken: nothing on this machine reprograms the controller.
#include <bit>
#include <cstdint>
#include <optional>

namespace virdanix::machine {

class InterruptController {
 public:
  static constexpr uint8_t kVectorBase = 0x08;

  static bool Decodes(uint16_t port) { return port == 0x20 || port == 0x21; }
  uint8_t In8(uint16_t port) const;
  void Out8(uint16_t port, uint8_t value);

  // A device raises its line: the request waits in the IRR.
  void Request(unsigned line) { irr_ |= static_cast<uint8_t>(1u << (line & 7u)); }
  // The line the CPU would be interrupted for now: the highest-priority request that is not masked
  // and outranks every line in service.
  // Line 0 ranks highest, so a lower bit outranks a higher one: a request counts when its bit lies
  // below the lowest bit in service.
  std::optional<unsigned> Pending() const {
    const unsigned requests = irr_ & ~imr_ & 0xFFu;
    if (requests == 0) return std::nullopt;
    const auto line = static_cast<unsigned>(std::countr_zero(requests));
    if (isr_ != 0 && std::countr_zero(isr_) <= static_cast<int>(line)) return std::nullopt;
    return line;
  }
  // The CPU takes the interrupt: the request moves from the IRR to the ISR.
  void Acknowledge(unsigned line);

  uint8_t Irr() const { return irr_; }
  uint8_t Isr() const { return isr_; }
  uint8_t Imr() const { return imr_; }

 private:
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t imr_ = 0;
  bool readIsr_ = false;
};

}  // namespace virdanix::machine
