#include "effects/TextFade.h"

#include <algorithm>
#include <array>

namespace virdanix::effects {
namespace {

// Band 0, the text, fades to black; the three star-over-text bands to their layer's star grey, so a
// star over faded text looks like a star over the background.
constexpr std::array<uint8_t, 4> BandLevel = {0, 35, 48, 63};

constexpr size_t kFirstComponent = 64 * 3;
constexpr size_t kComponentsPerBand = 16 * 3;
constexpr size_t kBandCount = 4;

}  // namespace

void FadeTextColours(const display::Palette& TargetPalette, uint8_t FadeLevel, display::Palette& CurrentPalette) {
  for (size_t i = kFirstComponent; i < kFirstComponent + kBandCount * kComponentsPerBand; ++i) {
    const unsigned target = TargetPalette[i];
    const unsigned level = BandLevel[(i - kFirstComponent) / kComponentsPerBand];
    unsigned result = target;
    if (target < level) {
      result = std::min(target + FadeLevel, level);
    } else if (target > level) {
      result = target - level <= FadeLevel ? level : target - FadeLevel;
    }
    CurrentPalette[i] = static_cast<uint8_t>(result);
  }
}

}  // namespace virdanix::effects
