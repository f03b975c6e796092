#pragma once
// The program's own keyboard interrupt: one byte of state per key, and no key passed on to the BIOS.
#include <array>
#include <cstdint>

#include "machine/Pc.h"

namespace virdanix::shell {

// Indexes of KeyDownTable that the program reads.
inline constexpr uint8_t kKeyEscape = 0x01;
inline constexpr uint8_t kKeyY = 0x15;
inline constexpr uint8_t kKeyN = 0x31;

class Keyboard {
 public:
  explicit Keyboard(machine::Pc& pc);

  void HookKeyboard();
  void UnhookKeyboard();
  // The IRQ 1 service routine, installed on interrupt 9 by HookKeyboard.
  void KeyboardHandler();

  // Entry n is 1 while the key with index n is down: the scan code, plus 80h after the prefix E0h.
  std::array<uint8_t, 256> KeyDownTable{};
  uint8_t ExtendedKeyOffset = 0;
  machine::FarPtr OldKeyboardVector{};

 private:
  machine::Pc& pc_;
  machine::FarPtr handlerAddress_;
};

}  // namespace virdanix::shell
