#pragma once
// A machine whose card plays a sine tone set up through the ports, and measurements of sound.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <vector>

#include "machine/Host.h"
#include "machine/Pc.h"

namespace virdanix::host::testing {

class StillHost : public machine::Host {
 public:
  uint64_t VideoDotsNow() override { return 0; }
  void WaitForEvent() override {}
};

inline constexpr uint16_t kBase = 0x220;
// One sine cycle of 256 bytes looping; frequency value 3736 steps 1868/512 bytes a frame.
inline constexpr uint16_t kToneFrequency = 3736;
inline constexpr double ToneHz(double rate) { return rate * (kToneFrequency >> 1) / 512.0 / 256.0; }

inline void Write8(machine::Pc& pc, uint8_t index, uint8_t value) {
  pc.Out8(kBase + 0x103, index);
  pc.Out8(kBase + 0x105, value);
}
inline void Write16(machine::Pc& pc, uint8_t index, uint16_t value) {
  pc.Out8(kBase + 0x103, index);
  pc.Out16(kBase + 0x104, value);
}
inline void Address(machine::Pc& pc, uint8_t highIndex, uint32_t address) {
  Write16(pc, highIndex, static_cast<uint16_t>(address >> 7));
  Write16(pc, static_cast<uint8_t>(highIndex + 1), static_cast<uint16_t>((address & 0x7F) << 9));
}

// Out of reset with 20 voices, a sine on voice 0 at volume F000h and the given pan.
inline void PlayTone(machine::Pc& pc, uint8_t pan, uint8_t activeVoicesRegister = 0xD3) {
  Write8(pc, 0x4C, 0x00);
  Write8(pc, 0x4C, 0x01);
  Write8(pc, 0x0E, activeVoicesRegister);
  for (uint32_t i = 0; i <= 256; ++i) {
    Write16(pc, 0x43, static_cast<uint16_t>(i));
    Write8(pc, 0x44, 0);
    const double phase = 2.0 * std::numbers::pi * (i % 256) / 256.0;
    pc.Out8(kBase + 0x107, static_cast<uint8_t>(static_cast<int8_t>(std::lround(127.0 * std::sin(phase)))));
  }
  pc.Out8(kBase + 0x102, 0);
  Address(pc, 0x02, 0);
  Address(pc, 0x04, 256);
  Address(pc, 0x0A, 0);
  Write16(pc, 0x01, kToneFrequency);
  Write16(pc, 0x09, 0xF000);
  Write8(pc, 0x0C, pan);
  Write8(pc, 0x4C, 0x07);
  pc.Out8(kBase, 0x01);
  Write8(pc, 0x00, 0x08);
}

// Interleaved stereo samples, one channel of them.
inline std::vector<double> Channel(const std::vector<int16_t>& interleaved, size_t channel, size_t skipFrames = 0) {
  std::vector<double> samples;
  for (size_t i = 2 * skipFrames + channel; i < interleaved.size(); i += 2) samples.push_back(interleaved[i]);
  return samples;
}

// Frequency from the rising zero crossings, in cycles per sample.
inline double CyclesPerSample(const std::vector<double>& samples) {
  size_t first = 0;
  size_t last = 0;
  size_t rises = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (rises == 0) first = i;
      last = i;
      ++rises;
    }
  }
  return rises < 2 ? 0.0 : static_cast<double>(rises - 1) / static_cast<double>(last - first);
}

inline double Rms(const std::vector<double>& samples) {
  double sum = 0;
  for (const double s : samples) sum += s * s;
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

}  // namespace virdanix::host::testing
