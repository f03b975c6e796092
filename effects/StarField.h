#pragma once
// Three layers of stars drifting right across the shown page. A star shows only over the black
// background (in its layer's grey) or over a letter (in the letter's colour moved into its layer's
// band); behind the picture's colours it hides for the frame.
#include <array>
#include <cstdint>
#include <vector>

#include "display/Screen.h"

namespace virdanix::effects {

struct Star {
  int16_t x = 0;
  int16_t y = 0;
  int16_t drawnX = 0;
  int16_t drawnY = 70;
  uint16_t drawnColour = 0;  // 0: not drawn
};

struct StarLayer {
  std::vector<Star> stars;
  uint16_t speed = 0;
  uint16_t starColour = 0;
  uint16_t textOffset = 0;
};

// The built-in layers: 24 slow, 16 middle, 8 fast stars.
std::array<StarLayer, 3> MakeStarLayers();

class StarField {
 public:
  // The program's `StarOffsetX`: 0 or 320, the x of the shown page.
  StarField(display::Screen& screen, const uint16_t& StarOffsetX)
      : layers(MakeStarLayers()), screen_(screen), starOffsetX_(StarOffsetX) {}

  // Puts back the pixels under the stars drawn by the last MoveStars.
  void EraseStars();
  // Moves every star and draws those that show.
  void MoveStars();

  std::array<StarLayer, 3> layers;

 private:
  display::Screen& screen_;
  const uint16_t& starOffsetX_;
};

}  // namespace virdanix::effects
