#include "shell/Keyboard.h"

namespace virdanix::shell {
namespace {

constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint16_t kKeyboardData = 0x60;
constexpr uint16_t kSystemControlB = 0x61;
constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kExtendedPrefix = 0xE0;

}  // namespace

Keyboard::Keyboard(machine::Pc& pc) : pc_(pc), handlerAddress_(pc.InstallCode([this] { KeyboardHandler(); })) {}

void Keyboard::HookKeyboard() {
  // With interrupts off no key can arrive while the vector is half changed.
  pc_.DisableInterrupts();
  OldKeyboardVector = pc_.DosGetVector(kKeyboardVector);
  pc_.DosSetVector(kKeyboardVector, handlerAddress_);
  pc_.EnableInterrupts();
}

void Keyboard::UnhookKeyboard() {
  pc_.DisableInterrupts();
  pc_.DosSetVector(kKeyboardVector, OldKeyboardVector);
  pc_.EnableInterrupts();
}

void Keyboard::KeyboardHandler() {
  const uint8_t scanCode = pc_.In8(kKeyboardData);
  const uint8_t controlB = pc_.In8(kSystemControlB);
  pc_.Out8(kSystemControlB, static_cast<uint8_t>(controlB | 0x80));
  pc_.Out8(kSystemControlB, static_cast<uint8_t>(controlB & 0x7F));
  if (scanCode == kExtendedPrefix) {
    ExtendedKeyOffset = 0x80;
    pc_.Out8(kPicCommand, kEndOfInterrupt);
    return;
  }
  // Any other byte with bit 7 set, E1h and keyboard replies included, is the release of (byte AND 7Fh).
  const auto index = static_cast<uint8_t>((scanCode & 0x7F) + ExtendedKeyOffset);
  KeyDownTable[index] = (scanCode & 0x80) == 0 ? 1 : 0;
  ExtendedKeyOffset = 0;
  // The previous handler is never called: the BIOS sees no key while this one is installed.
  pc_.Out8(kPicCommand, kEndOfInterrupt);
}

}  // namespace virdanix::shell
