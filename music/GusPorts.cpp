/*
 * Card registers are reached by writing an index to the register-select port, then moving a byte
 * through the high data port or a word through the low one; voice registers act on the voice last
 * given to SelectVoice. Every port is the base port, read at each access, plus a fixed offset. The
 * address and DRAM helpers build on these steps.
 */
#include "music/GusPorts.h"

namespace virdanix::music {

void GusPorts::SelectVoice(uint8_t voice) { pc_.Out8(Port(gus::kVoiceSelectPort), voice); }

void GusPorts::WriteByte(uint8_t reg, uint8_t value) {
  pc_.Out8(Port(gus::kRegisterSelectPort), reg);
  pc_.Out8(Port(gus::kDataHighPort), value);
}

void GusPorts::WriteWord(uint8_t reg, uint16_t value) {
  pc_.Out8(Port(gus::kRegisterSelectPort), reg);
  pc_.Out16(Port(gus::kDataLowPort), value);
}

uint8_t GusPorts::ReadByte(uint8_t reg) {
  pc_.Out8(Port(gus::kRegisterSelectPort), reg);
  return pc_.In8(Port(gus::kDataHighPort));
}

uint16_t GusPorts::ReadWord(uint8_t reg) {
  pc_.Out8(Port(gus::kRegisterSelectPort), reg);
  return pc_.In16(Port(gus::kDataLowPort));
}

void GusPorts::WriteAddress(uint8_t highReg, uint8_t lowReg, uint32_t address) {
  // Bits 7 and up go to the high register, bits 0 to 6 to the top of the low one: 0x12345 gives
  // 0x0246 and 0x8A00.
  WriteWord(highReg, static_cast<uint16_t>(address >> 7));
  WriteWord(lowReg, static_cast<uint16_t>((address & 0x7Fu) << 9));
}

uint16_t GusPorts::ReadPosition() { return static_cast<uint16_t>(ReadFullPosition()); }

uint32_t GusPorts::ReadFullPosition() {
  const uint16_t high = ReadWord(gus::kPositionReadHigh);
  const uint16_t low = ReadWord(gus::kPositionReadLow);
  // Inverts WriteAddress: bits 0 to 8 of the low word, the fraction, are dropped.
  return (uint32_t{high} << 7) | ((low >> 9) & 0x7Fu);
}

void GusPorts::PokeDram(uint32_t address, uint8_t value) {
  // Both address registers are set before the data port is touched, so the byte lands at the full
  // address.
  WriteWord(gus::kDramAddressLow, static_cast<uint16_t>(address & 0xFFFFu));
  WriteByte(gus::kDramAddressHigh, static_cast<uint8_t>((address >> 16) & 0xFFu));
  pc_.Out8(Port(gus::kDramDataPort), value);
}

uint8_t GusPorts::PeekDram(uint32_t address) {
  WriteWord(gus::kDramAddressLow, static_cast<uint16_t>(address & 0xFFFFu));
  WriteByte(gus::kDramAddressHigh, static_cast<uint8_t>((address >> 16) & 0xFFu));
  return pc_.In8(Port(gus::kDramDataPort));
}

void GusPorts::WriteMixControl(uint8_t value) { pc_.Out8(Port(gus::kMixControlPort), value); }

void GusPorts::ReadIrqStatus() { static_cast<void>(pc_.In8(Port(gus::kIrqStatusPort))); }

void GusPorts::GusDelay() {
  // The six reads only spend time; their values are discarded.
  for (int i = 0; i < 6; ++i) static_cast<void>(pc_.In8(Port(gus::kMixControlPort)));
}

}  // namespace virdanix::music
