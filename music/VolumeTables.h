#pragma once
// Volumes 0 to 63 in the card's logarithmic format.
#include <array>
#include <cmath>
#include <cstdint>

namespace virdanix::music {

inline constexpr std::array<uint16_t, 64> GusVolumeTable = {
    0x4E20, 0x98D0, 0xA1A0, 0xA6A0, 0xABA0, 0xB010, 0xB280, 0xB4A0,  //
    0xB700, 0xB930, 0xBB50, 0xBD90, 0xBFB0, 0xC0D0, 0xC1E0, 0xC300,  //
    0xC3F0, 0xC500, 0xC610, 0xC6F0, 0xC7E0, 0xC8E0, 0xC9E0, 0xCAF0,  //
    0xCBC0, 0xCCE0, 0xCDC0, 0xCEB0, 0xCFA0, 0xD040, 0xD0C0, 0xD150,  //
    0xD1A0, 0xD230, 0xD2C0, 0xD320, 0xD380, 0xD410, 0xD480, 0xD4E0,  //
    0xD550, 0xD5C0, 0xD630, 0xD6A0, 0xD720, 0xD790, 0xD810, 0xD890,  //
    0xD900, 0xD990, 0xD9D0, 0xDA50, 0xDAD0, 0xDB20, 0xDBB0, 0xDBF0,  //
    0xDC80, 0xDCD0, 0xDD60, 0xDDB0, 0xDE40, 0xDE90, 0xDF30, 0xDF80,
};

inline constexpr uint16_t kSilence = GusVolumeTable[0];

// v x volumeScale / 64, rounded half up: 6-channel modules play at three quarters.
constexpr uint16_t CardVolume(uint16_t v, uint16_t volumeScale) {
  return GusVolumeTable[(static_cast<uint32_t>(v) * volumeScale + 32u) / 64u];
}

// Tracker rules: the trackers' volumes 0 to 64 scale the sample linearly (volume 1 is 36 dB below
// 64). Each is the card's logarithmic value nearest that gain, with 64 at the intro's loudest, so that
// the player is as loud under both rules; 0 is the intro's silence level, which ramps stay fast to.
inline constexpr uint16_t kTrackerFullVolume = 64;

inline const std::array<uint16_t, kTrackerFullVolume + 1>& TrackerVolumeTable() {
  static const std::array<uint16_t, kTrackerFullVolume + 1> table = [] {
    std::array<uint16_t, kTrackerFullVolume + 1> volumes{};
    const uint16_t full = GusVolumeTable.back();
    // The card's gain: 2^(exponent - 16) x (256 + mantissa) / 256, in the top 12 bits.
    const double fullLog2 = (full >> 12) - 16 + std::log2(1.0 + ((full >> 4) & 0xFF) / 256.0);
    volumes[0] = kSilence;
    for (uint16_t v = 1; v <= kTrackerFullVolume; ++v) {
      const double target = fullLog2 + std::log2(v / 64.0);
      int exponent = static_cast<int>(std::floor(target)) + 16;
      int mantissa = static_cast<int>(std::lround((std::exp2(target + 16 - exponent) - 1.0) * 256.0));
      if (mantissa == 256) {
        ++exponent;
        mantissa = 0;
      }
      volumes[v] = static_cast<uint16_t>((exponent << 12) | (mantissa << 4));
    }
    return volumes;
  }();
  return table;
}

}  // namespace virdanix::music
