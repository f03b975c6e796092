#pragma once
// The card's ports and registers at `GusBasePort`, and the `GusDelay` idiom.
#include <cstdint>

#include "machine/Pc.h"

namespace virdanix::music {

// Register indexes as the replay writes them; reads use the same index plus 80h.
namespace gus {
inline constexpr uint8_t kVoiceControl = 0x00;
inline constexpr uint8_t kFrequency = 0x01;
inline constexpr uint8_t kLoopStartHigh = 0x02;
inline constexpr uint8_t kLoopStartLow = 0x03;
inline constexpr uint8_t kEndHigh = 0x04;
inline constexpr uint8_t kEndLow = 0x05;
inline constexpr uint8_t kRampRate = 0x06;
inline constexpr uint8_t kRampStart = 0x07;
inline constexpr uint8_t kRampEnd = 0x08;
inline constexpr uint8_t kVolume = 0x09;
inline constexpr uint8_t kPositionHigh = 0x0A;
inline constexpr uint8_t kPositionLow = 0x0B;
inline constexpr uint8_t kPan = 0x0C;
inline constexpr uint8_t kRampControl = 0x0D;
inline constexpr uint8_t kActiveVoices = 0x0E;
inline constexpr uint8_t kDmaControl = 0x41;
inline constexpr uint8_t kDramAddressLow = 0x43;
inline constexpr uint8_t kDramAddressHigh = 0x44;
inline constexpr uint8_t kTimerControl = 0x45;
inline constexpr uint8_t kSamplingControl = 0x49;
inline constexpr uint8_t kReset = 0x4C;
inline constexpr uint8_t kReadFlag = 0x80;  // a voice register's index plus this reads it
inline constexpr uint8_t kVoiceControlRead = kVoiceControl | kReadFlag;
inline constexpr uint8_t kVolumeRead = kVolume | kReadFlag;
inline constexpr uint8_t kPositionReadHigh = kPositionHigh | kReadFlag;
inline constexpr uint8_t kPositionReadLow = kPositionLow | kReadFlag;
inline constexpr uint8_t kPanRead = kPan | kReadFlag;
inline constexpr uint8_t kRampControlRead = kRampControl | kReadFlag;
// The card sets this bit of a voice's or a ramp's control once the voice or the ramp has stopped.
inline constexpr uint8_t kStoppedBit = 0x01;
inline constexpr uint8_t kIrqSource = 0x8F;

inline constexpr uint16_t kMixControlPort = 0x000;
inline constexpr uint16_t kIrqStatusPort = 0x006;
inline constexpr uint16_t kVoiceSelectPort = 0x102;
inline constexpr uint16_t kRegisterSelectPort = 0x103;
inline constexpr uint16_t kDataLowPort = 0x104;
inline constexpr uint16_t kDataHighPort = 0x105;
inline constexpr uint16_t kDramDataPort = 0x107;
}  // namespace gus

class GusPorts {
 public:
  GusPorts(machine::Pc& pc, const uint16_t& gusBasePort) : pc_(pc), gusBasePort_(gusBasePort) {}

  void SelectVoice(uint8_t voice);
  void WriteByte(uint8_t reg, uint8_t value);
  void WriteWord(uint8_t reg, uint16_t value);
  uint8_t ReadByte(uint8_t reg);
  uint16_t ReadWord(uint8_t reg);

  // A card memory address into a register pair, high register first, with no fraction.
  void WriteAddress(uint8_t highReg, uint8_t lowReg, uint32_t address);
  // Bits 0 to 15 of the address the chosen voice is playing now.
  uint16_t ReadPosition();
  // The whole of it, without the fraction.
  uint32_t ReadFullPosition();

  // One byte into card memory, the full address written before it.
  void PokeDram(uint32_t address, uint8_t value);
  uint8_t PeekDram(uint32_t address);

  void WriteMixControl(uint8_t value);
  void ReadIrqStatus();
  void GusDelay();

 private:
  uint16_t Port(uint16_t offset) const { return static_cast<uint16_t>(gusBasePort_ + offset); }

  machine::Pc& pc_;
  const uint16_t& gusBasePort_;
};

}  // namespace virdanix::music
