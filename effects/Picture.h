#pragma once
// The background picture: 200 lines of 320 palette indices from "virdanix.001", stretched to 300 lines
// by drawing every second line twice, on both pages.
#include <cstdint>

#include "display/Screen.h"
#include "effects/FileBuffer.h"
#include "machine/Pc.h"

namespace virdanix::effects {

class Picture {
 public:
  Picture(machine::Pc& pc, display::Screen& screen, FileBufferBytes& FileBuffer)
      : pc_(pc), screen_(screen), fileBuffer_(FileBuffer) {}

  void LoadPicture();

  // Loader state, reset at each LoadPicture.
  uint16_t column = 0;
  uint16_t screenLine = 0;
  uint8_t repeatToggle = 0;

 private:
  void DrawPictureLine();

  machine::Pc& pc_;
  display::Screen& screen_;
  FileBufferBytes& fileBuffer_;
};

}  // namespace virdanix::effects
