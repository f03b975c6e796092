#include "display/Palettes.h"

namespace virdanix::display {
namespace {

constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;

}  // namespace

void Palettes::ReadDacPalette() {
  pc_.DisableInterrupts();
  pc_.Out8(kDacReadIndex, 0x00);
  for (uint8_t& component : FadeOutPalette) {
    component = pc_.In8(kDacData) & 0x3F;
  }
  pc_.EnableInterrupts();
}

void Palettes::FadeOutTextPalette() {
  for (int step = 0; step < 64; ++step) {
    for (uint8_t& component : FadeOutPalette) {
      if (component != 0) {
        --component;
      }
    }
    for (int retrace = 0; retrace < 4; ++retrace) {
      screen_.WaitRetrace();
    }
    Upload(FadeOutPalette, kPaletteBytes);
  }
}

void Palettes::FadeInStep() {
  for (size_t i = 0; i < kPaletteBytes; ++i) {
    if (CurrentPalette[i] != TargetPalette[i]) {
      ++CurrentPalette[i];
    }
  }
  Upload(CurrentPalette, kPaletteBytes);
  --FadeInFrames;
}

void Palettes::UploadFirstColours(const Palette& palette) {
  Upload(palette, 128 * 3);
}

void Palettes::Upload(const Palette& palette, size_t byteCount) {
  pc_.Out8(kDacWriteIndex, 0x00);
  for (size_t i = 0; i < byteCount; ++i) {
    pc_.Out8(kDacData, palette[i]);
  }
}

}  // namespace virdanix::display
