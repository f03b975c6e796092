#pragma once
// The unchained 256-colour screen: 320 x 400 pixels shown out of a 640 x 400 virtual screen that holds
// two pages side by side (page 0 at columns 0..319, page 1 at 320..639).
#include <cstdint>

#include "machine/Pc.h"

namespace virdanix::display {

class Screen {
 public:
  explicit Screen(machine::Pc& pc) : pc_(pc) {}

  // From text mode to the planar mode, all four planes cleared to colour 0, page 0 shown.
  void SetPlanarMode();

  // None of these checks its arguments: x 0..639, y 0..399, page 0 or 1.
  void PutPixel(uint16_t x, uint16_t y, uint8_t colour);
  uint8_t GetPixel(uint16_t x, uint16_t y);
  void ShowPage(uint8_t page);

  // Returns as the next vertical retrace begins; one in progress is let run out first.
  void WaitRetrace();

 private:
  machine::Pc& pc_;
};

}  // namespace virdanix::display
