#pragma once
// The DAC during the show: the start-up fade of the text colours to black, the fade-in of the show's
// colours over the first 64 frames, and the upload of the first 128 colours every frame after it.
#include <cstdint>

#include "display/Palette.h"
#include "display/Screen.h"
#include "machine/Pc.h"

namespace virdanix::display {

class Palettes {
 public:
  Palettes(machine::Pc& pc, Screen& screen, const Palette& target)
      : TargetPalette(target), pc_(pc), screen_(screen) {}

  void ReadDacPalette();
  // 64 steps of four retraces each; the first upload is already one step darker than what was read.
  void FadeOutTextPalette();
  // Raises CurrentPalette one step towards TargetPalette, uploads all of it, counts FadeInFrames down.
  void FadeInStep();
  // Entries 0..127 of the given palette.
  void UploadFirstColours(const Palette& palette);

  Palette FadeOutPalette{};
  Palette StartPalette{};
  const Palette TargetPalette;
  Palette CurrentPalette{};
  uint8_t FadeInFrames = 64;

 private:
  void Upload(const Palette& palette, size_t byteCount);

  machine::Pc& pc_;
  Screen& screen_;
};

}  // namespace virdanix::display
