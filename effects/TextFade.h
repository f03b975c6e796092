#pragma once
// The text pages fade by palette, never by pixel: entries 64..127 of CurrentPalette are recomputed
// from TargetPalette and the fade level, each band moving towards its own level.
#include <cstdint>

#include "display/Palette.h"

namespace virdanix::effects {

// The program's `FadeLevel`: 0 the text at its target colours, 63 and above fully faded.
// Touches no other entry and uploads nothing.
void FadeTextColours(const display::Palette& TargetPalette, uint8_t FadeLevel, display::Palette& CurrentPalette);

}  // namespace virdanix::effects
