#pragma once
// The card's 12-bit logarithmic volume and its pan positions as linear gains for the mixer.
#include <array>
#include <cstdint>

namespace virdanix::machine::gus {

// Gain of a 12-bit volume (4-bit exponent e, 8-bit mantissa m): 2^(e - 16) x (256 + m) / 256, scaled by
// 2^24, which makes it the exact integer (256 + m) << e. Volume 0 is exactly silent.
inline constexpr int kVolumeGainBits = 24;

constexpr uint32_t VolumeExponent(uint16_t volume12) { return (volume12 >> 8) & 0x0Fu; }
constexpr uint32_t VolumeMantissa(uint16_t volume12) { return 256u + (volume12 & 0xFFu); }  // 256 + m

constexpr uint32_t VolumeGain(uint16_t volume12) {
  if (volume12 == 0) return 0;
  return VolumeMantissa(volume12) << VolumeExponent(volume12);
}

// The same for every volume, for the mixer's inner loop.
inline constexpr std::array<uint32_t, 4096> kVolumeGains = [] {
  std::array<uint32_t, 4096> gains{};
  for (uint16_t volume = 0; volume < gains.size(); ++volume) gains[volume] = VolumeGain(volume);
  return gains;
}();

// Pan 0 is fully left, 15 fully right, with the centre between 7 and 8. The card's own law is not
// settled in public sources; we use a constant-power law so that a voice keeps its loudness as it
// moves: left = cos(pan x pi / 30), right = sin(pan x pi / 30), scaled by 2^15 and rounded. Written
// out as numbers so the mix is the same on every compiler and library.
inline constexpr int kPanGainBits = 15;
inline constexpr std::array<uint16_t, 16> kPanLeft = {
    32768, 32588, 32052, 31164, 29935, 28378, 26510, 24351,
    21926, 19261, 16384, 13328, 10126, 6813, 3425, 0};

constexpr uint16_t PanLeftGain(uint8_t pan) { return kPanLeft[pan & 0x0Fu]; }
constexpr uint16_t PanRightGain(uint8_t pan) { return kPanLeft[15u - (pan & 0x0Fu)]; }

}  // namespace virdanix::machine::gus
