#include "machine/GusCard.h"

#include <algorithm>
#include <array>

namespace virdanix::machine {

namespace {

// Port offsets from the base.
constexpr uint16_t kMixControl = 0x000;
constexpr uint16_t kIrqStatus = 0x006;
constexpr uint16_t kVoiceSelect = 0x102;
constexpr uint16_t kRegisterSelect = 0x103;
constexpr uint16_t kDataLow = 0x104;
constexpr uint16_t kDataHigh = 0x105;
constexpr uint16_t kDramData = 0x107;
constexpr uint16_t kNotOurs = 0xFFFF;

// Global registers.
constexpr uint8_t kActiveVoices = 0x0E;
constexpr uint8_t kDmaControl = 0x41;
constexpr uint8_t kDramAddressLow = 0x43;
constexpr uint8_t kDramAddressHigh = 0x44;
constexpr uint8_t kTimerControl = 0x45;
constexpr uint8_t kSamplingControl = 0x49;
constexpr uint8_t kReset = 0x4C;
constexpr uint8_t kIrqSource = 0x8F;
constexpr uint8_t kReadIndex = 0x80;
// No voice ever raises an interrupt here: the IRQ source reads "no wave or ramp IRQ pending".
constexpr uint8_t kNoIrqPending = 0xE0;

// The offset of a port from whichever base 210h..260h it belongs to, or kNotOurs.
constexpr uint16_t DecodeOffset(uint16_t port) {
  const unsigned baseDigit = (port >> 4) & 0x0Fu;
  if (baseDigit < 1 || baseDigit > 6) return kNotOurs;
  const unsigned low = port & 0x0Fu;
  const unsigned page = port >> 8;
  if (page == 2 && (low == 0 || low == 6)) return static_cast<uint16_t>(low);
  if (page == 3 && low >= 2 && low <= 7) return static_cast<uint16_t>(0x100 + low);
  return kNotOurs;
}

// Every access decodes its port: one look in a table of the ports below 400h, where the card answers.
constexpr uint16_t kDecodedPorts = 0x400;
constexpr std::array<uint16_t, kDecodedPorts> kOffsets = [] {
  std::array<uint16_t, kDecodedPorts> offsets{};
  for (uint16_t port = 0; port < kDecodedPorts; ++port) offsets[port] = DecodeOffset(port);
  return offsets;
}();

constexpr uint16_t OffsetOf(uint16_t port) { return port < kDecodedPorts ? kOffsets[port] : kNotOurs; }

}  // namespace

GusCard::GusCard() = default;
GusCard::~GusCard() = default;
GusCard::GusCard(gus::Dram&& cleared) : dram_(std::move(cleared)) {}

void GusCard::PowerOn() {
  dram_.Clear();
  *this = GusCard(std::move(dram_));
}

bool GusCard::Decodes(uint16_t port) { return OffsetOf(port) != kNotOurs; }

void GusCard::CatchUp() {
  if (timeline_ != nullptr) timeline_->RenderDue();
}

Ticks GusCard::SampleTicks() const { return TicksPerGusSample(activeVoices_); }

bool GusCard::Audible() const {
  return (reset_ & (kResetRun | kResetDac)) == (kResetRun | kResetDac) &&
         (mixControl_ & kMixLineOutOff) == 0;
}

// The selects, the status and the reads of the mix control neither see nor shape what the voices
// play, so only the register data ports, the DRAM port and the mix control writes have the samples due
// so far rendered first (CatchUp): a program that selects a voice and finds nothing to change leaves
// the mix running on in one piece.
uint8_t GusCard::In8(uint16_t port) {
  switch (OffsetOf(port)) {
    case kIrqStatus: return 0;
    case kVoiceSelect: return voiceSelect_;
    case kRegisterSelect: return registerSelect_;
    case kDataLow: CatchUp(); return static_cast<uint8_t>(ReadData(DataAccess::kLowByte));
    case kDataHigh: CatchUp(); return static_cast<uint8_t>(ReadData(DataAccess::kHighByte));
    case kDramData: CatchUp(); return dram_.Read(DramAddress());
    default: return 0xFF;  // mix control reads back nothing useful: programs read it only to wait
  }
}

void GusCard::Out8(uint16_t port, uint8_t value) {
  switch (const uint16_t offset = OffsetOf(port)) {
    case kVoiceSelect: voiceSelect_ = static_cast<uint8_t>(value & (kVoiceCount - 1)); return;
    case kRegisterSelect: registerSelect_ = value; return;
    case kMixControl:
    case kDataLow:
    case kDataHigh:
    case kDramData: OutRendered(offset, value); return;
    default: return;
  }
}

// A write that can shape what is heard: the samples owed so far are rendered before it.
void GusCard::OutRendered(uint16_t offset, uint8_t value) {
  CatchUp();
  switch (offset) {
    case kMixControl:
      mixControl_ = value;
      if (observer_ != nullptr) observer_->OnMixControlWrite(value);
      break;
    case kDataLow: WriteData(DataAccess::kLowByte, value); break;
    case kDataHigh: WriteData(DataAccess::kHighByte, value); break;
    case kDramData: dram_.Write(DramAddress(), value); break;
    default: break;
  }
}

// Only +104h is a true 16-bit port; elsewhere a word is the byte pair, low byte first (a word to
// +102h thus selects the voice and the register at once).
uint16_t GusCard::In16(uint16_t port) {
  if (OffsetOf(port) == kDataLow) {
    CatchUp();
    return ReadData(DataAccess::kWord);
  }
  const uint8_t low = In8(port);
  return static_cast<uint16_t>(low | In8(static_cast<uint16_t>(port + 1)) << 8);
}

void GusCard::Out16(uint16_t port, uint16_t value) {
  if (OffsetOf(port) == kDataLow) {
    CatchUp();
    WriteData(DataAccess::kWord, value);
    return;
  }
  Out8(port, static_cast<uint8_t>(value));
  Out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

bool GusCard::IsWordRegister(uint8_t index) {
  if (index == kDramAddressLow) return true;
  const auto voiceIndex = static_cast<uint8_t>(index & ~kReadIndex);
  return voiceIndex < kActiveVoices && gus::IsWordVoiceRegister(voiceIndex);
}

// A byte written to +104h is the low byte of a 16-bit register, a byte to +105h its high byte or the
// whole of an 8-bit register; a word to an 8-bit register leaves it the word's high byte.
void GusCard::WriteData(DataAccess access, uint16_t value) {
  if (observer_ != nullptr) {
    observer_->OnRegisterAccess({voiceSelect_, registerSelect_, value, access == DataAccess::kWord, false});
  }
  const uint8_t index = registerSelect_;
  if (!IsWordRegister(index)) {
    if (access == DataAccess::kLowByte) return;
    WriteRegister(index, access == DataAccess::kWord ? static_cast<uint16_t>(value >> 8) : value);
    return;
  }
  if (access == DataAccess::kWord) {
    WriteRegister(index, value);
    return;
  }
  // A byte of a 16-bit register: the other byte stays.
  const uint16_t current = index < kActiveVoices ? voices_[voiceSelect_].Read(index) : ReadRegister(index);
  WriteRegister(index, access == DataAccess::kLowByte ? static_cast<uint16_t>((current & 0xFF00) | value)
                                                      : static_cast<uint16_t>((current & 0x00FF) | value << 8));
}

uint16_t GusCard::ReadData(DataAccess access) {
  const uint16_t registerValue = ReadRegister(registerSelect_);
  uint16_t value = registerValue;
  if (IsWordRegister(registerSelect_)) {
    if (access == DataAccess::kLowByte) value = registerValue & 0xFF;
    if (access == DataAccess::kHighByte) value = registerValue >> 8;
  } else {
    if (access == DataAccess::kLowByte) value = 0;
    if (access == DataAccess::kWord) value = static_cast<uint16_t>(registerValue << 8);
  }
  if (observer_ != nullptr) {
    observer_->OnRegisterAccess({voiceSelect_, registerSelect_, value, access == DataAccess::kWord, true});
  }
  return value;
}

// The read indexes (80h and up) of the voice registers; a few globals read back what was written.
uint16_t GusCard::ReadRegister(uint8_t index) const {
  if (index >= kReadIndex && index < kReadIndex + kActiveVoices) {
    return voices_[voiceSelect_].Read(static_cast<uint8_t>(index - kReadIndex));
  }
  switch (index) {
    case kDramAddressLow: return dramAddressLow_;
    case kDramAddressHigh: return dramAddressHigh_;
    case kReadIndex + kActiveVoices: return activeVoicesRegister_;
    case kDmaControl: return dmaControl_;
    case kTimerControl: return timerControl_;
    case kSamplingControl: return samplingControl_;
    case kReset: return reset_;
    case kIrqSource: return kNoIrqPending;
    default: return IsWordRegister(index) ? 0xFFFF : 0xFF;
  }
}

void GusCard::WriteRegister(uint8_t index, uint16_t value) {
  const auto byte = static_cast<uint8_t>(value);
  if (index < kActiveVoices) {
    voices_[voiceSelect_].Write(index, value);
    return;
  }
  switch (index) {
    case kActiveVoices:
      activeVoicesRegister_ = byte;
      activeVoices_ = std::clamp((byte & 0x3Fu) + 1u, kMinActiveVoices, kVoiceCount);
      break;
    case kDramAddressLow: dramAddressLow_ = value; break;
    case kDramAddressHigh: dramAddressHigh_ = byte; break;
    case kDmaControl: dmaControl_ = byte; break;
    case kTimerControl: timerControl_ = byte; break;
    case kSamplingControl: samplingControl_ = byte; break;
    case kReset:
      reset_ = byte;
      if (!Running()) {
        for (gus::GusVoice& voice : voices_) voice.Halt();
      }
      break;
    default: break;
  }
}

// Register 44h holds address bits 16 and up; only bits 16 to 19 reach the 1 MiB of DRAM.
uint32_t GusCard::DramAddress() const {
  return (static_cast<uint32_t>(dramAddressHigh_ & 0x0F) << 16) | dramAddressLow_;
}

}  // namespace virdanix::machine
