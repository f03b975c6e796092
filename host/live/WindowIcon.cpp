#include "host/live/WindowIcon.h"

#include <array>

#include "machine/Vga.h"

namespace virdanix::host::live {
namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 200;
// Where the planet lies in the picture. A picture line is shown 1.5 screen lines high, so this
// region is near square on the screen.
constexpr int kLeft = 200, kTop = 100, kWidth = 104, kHeight = 96;
constexpr int kIconSize = 64;

}  // namespace

std::optional<Icon> IconFromPicture(std::span<const uint8_t> picture, std::span<const uint8_t> colours) {
  if (picture.size() != size_t{kPictureWidth} * kPictureHeight) return std::nullopt;
  Icon icon{kIconSize, kIconSize, std::vector<uint8_t>(size_t{kIconSize} * kIconSize * 4)};
  // Each icon pixel averages the picture pixels it covers; the black of space becomes transparency.
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      std::array<uint32_t, 3> sum{};
      uint32_t lit = 0, all = 0;
      for (int py = kTop + y * kHeight / kIconSize; py < kTop + (y + 1) * kHeight / kIconSize; ++py) {
        for (int px = kLeft + x * kWidth / kIconSize; px < kLeft + (x + 1) * kWidth / kIconSize; ++px) {
          ++all;
          const uint8_t index = picture[static_cast<size_t>(py) * kPictureWidth + px];
          if (index == 0 || size_t{index} * 3 > colours.size()) continue;
          ++lit;
          for (size_t c = 0; c < 3; ++c) sum[c] += machine::Vga::Dac8(colours[(index - 1u) * 3 + c]);
        }
      }
      uint8_t* out = &icon.rgba[(static_cast<size_t>(y) * kIconSize + x) * 4];
      for (size_t c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(lit > 0 ? sum[c] / lit : 0);
      out[3] = static_cast<uint8_t>(all > 0 ? lit * 255 / all : 0);
    }
  }
  return icon;
}

}  // namespace virdanix::host::live
