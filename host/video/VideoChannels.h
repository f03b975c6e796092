#pragma once
// The video's pixels as sums of red, green and blue: the colours themselves (BGR0), or BT.709's luma
// and chroma differences in the limited range (YUV 4:2:0), without their offsets of 16 and 128.
extern "C" {
#include <libavutil/pixfmt.h>
}

#include <array>
#include <cstdint>

namespace virdanix::host::video {

// BT.709 in the limited range: 219 steps of luma and 224 of chroma for the 255 of each colour.
inline constexpr float kKr = 0.2126f;
inline constexpr float kKb = 0.0722f;
inline constexpr float kKg = 1.0f - kKr - kKb;
inline constexpr float kLuma = 219.0f / 255.0f;
inline constexpr float kChroma = 224.0f / 255.0f;

// Three channels, each three weights of red, green and blue.
inline std::array<float, 9> ChannelsOf(AVPixelFormat format) {
  if (format != AV_PIX_FMT_YUV420P) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float cb = kChroma / (2.0f * (1.0f - kKb));
  const float cr = kChroma / (2.0f * (1.0f - kKr));
  return {kLuma * kKr, kLuma * kKg, kLuma * kKb,          // Y - 16
          -cb * kKr,   -cb * kKg,   cb * (1.0f - kKb),    // Cb - 128
          cr * (1.0f - kKr), -cr * kKg, -cr * kKb};       // Cr - 128
}

// A value within its channel's range, rounded to the nearest step.
inline uint8_t Rounded(float value) { return static_cast<uint8_t>(static_cast<int32_t>(value + 0.5f)); }

}  // namespace virdanix::host::video
