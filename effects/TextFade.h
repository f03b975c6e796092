#pragma once
// The text pages fade by palette, never by pixel: entries 64..127 of CurrentPalette are recomputed
// from TargetPalette and the fade level, each band moving towards its own level.
#include <cstdint>

#include "display/Palette.h"

namespace virdanix::effects {

// fadeLevel is the program's `FadeLevel`: 0 the text at its target colours, 63 and above fully faded.
// Touches no other entry and uploads nothing.
void FadeTextColours(const display::Palette& targetPalette, uint8_t fadeLevel, display::Palette& currentPalette);

}  // namespace virdanix::effects
