#pragma once
// The keyboard side of the 8042 and port B of the 8255 as the key handlers use them: port 60h holds
// the scan-code byte now offered, port 61h is read and written whole (bit 7 is the acknowledge a
// handler pulses). Bytes a host pushes wait in a queue; the machine offers them one at a time, each
// with its own IRQ1 (see Pc::DeliverPendingKeys).
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace virdanix::machine {

class KeyboardController {
 public:
  static bool Decodes(uint16_t port) { return port == 0x60 || port == 0x61; }
  uint8_t In8(uint16_t port) const { return port == 0x60 ? current_ : portB_; }
  void Out8(uint16_t port, uint8_t value);

  // A set-1 byte from the keyboard; callable from any thread.
  void PushByte(uint8_t byte);

  // Moves the oldest waiting byte to port 60h and returns it, if there is one.
  std::optional<uint8_t> OfferNext();

  // Bytes pushed and not yet offered.
  size_t Waiting() const;

 private:
  mutable std::mutex queueLock_;
  std::deque<uint8_t> queue_;
  uint8_t current_ = 0;
  uint8_t portB_ = 0;
};

}  // namespace virdanix::machine
