#pragma once
// The card driven through its ports at base 220h, the way a program drives it.
#include <cstdint>
#include <span>
#include <vector>

#include "machine/GusCard.h"

namespace virdanix::machine::testing {

class GusPorts {
 public:
  static constexpr uint16_t kBase = 0x220;

  explicit GusPorts(GusCard& card) : card_(card) {}

  void Voice(uint8_t voice) { card_.Out8(kBase + 0x102, voice); }
  void Write8(uint8_t index, uint8_t value) {
    card_.Out8(kBase + 0x103, index);
    card_.Out8(kBase + 0x105, value);
  }
  void Write16(uint8_t index, uint16_t value) {
    card_.Out8(kBase + 0x103, index);
    card_.Out16(kBase + 0x104, value);
  }
  uint8_t Read8(uint8_t index) {
    card_.Out8(kBase + 0x103, index);
    return card_.In8(kBase + 0x105);
  }
  uint16_t Read16(uint8_t index) {
    card_.Out8(kBase + 0x103, index);
    return card_.In16(kBase + 0x104);
  }
  void MixControl(uint8_t value) { card_.Out8(kBase, value); }

  // An address into a high and a low register, high first, with a 9-bit fraction.
  void Address(uint8_t highIndex, uint32_t address, uint16_t fraction = 0) {
    Write16(highIndex, static_cast<uint16_t>(address >> 7));
    Write16(static_cast<uint8_t>(highIndex + 1), static_cast<uint16_t>((address & 0x7F) << 9 | fraction));
  }
  // The position read back as the intro rebuilds it: address bits 0 to 15.
  uint16_t Position() {
    const uint16_t high = Read16(0x8A);
    const uint16_t low = Read16(0x8B);
    return static_cast<uint16_t>(high << 7 | ((low >> 9) & 0x7F));
  }
  // The full 20-bit position with its fraction, in 1/512 samples.
  uint32_t FinePosition() { return static_cast<uint32_t>(Read16(0x8A)) << 16 | Read16(0x8B); }

  void Upload(uint32_t address, std::span<const int8_t> bytes) {
    for (const int8_t byte : bytes) {
      Write16(0x43, static_cast<uint16_t>(address));
      Write8(0x44, static_cast<uint8_t>(address >> 16));
      card_.Out8(kBase + 0x107, static_cast<uint8_t>(byte));
      ++address;
    }
  }
  uint8_t Peek(uint32_t address) {
    Write16(0x43, static_cast<uint16_t>(address));
    Write8(0x44, static_cast<uint8_t>(address >> 16));
    return card_.In8(kBase + 0x107);
  }

  // Out of reset with the DAC on, 20 voices, line out on: what the intro's set-up leaves.
  void PowerUp() {
    Write8(0x4C, 0x00);
    Write8(0x4C, 0x01);
    Write8(0x0E, 0xD3);
    for (int voice = 31; voice >= 0; --voice) {
      Voice(static_cast<uint8_t>(voice));
      Write8(0x00, 0x03);
      Write8(0x0D, 0x03);
    }
    Write8(0x4C, 0x07);
    MixControl(0x01);
  }

  // A voice playing [start, end) from start at a frequency value, with volume and pan.
  void Play(uint8_t voice, uint32_t start, uint32_t end, uint16_t frequency, uint8_t mode,
            uint16_t volume = 0xFFF0, uint8_t pan = 0) {
    Voice(voice);
    Write8(0x00, 0x03);
    Address(0x02, start);
    Address(0x04, end);
    Address(0x0A, start);
    Write16(0x01, frequency);
    Write8(0x0D, 0x03);
    Write16(0x09, volume);
    Write8(0x0C, pan);
    Write8(0x00, mode);
  }

  std::vector<StereoSample> Render(size_t count) {
    std::vector<StereoSample> frames(count);
    card_.RenderSamples(frames.data(), count);
    return frames;
  }

 private:
  GusCard& card_;
};

}  // namespace virdanix::machine::testing
