#include "effects/StarField.h"

#include <utility>

namespace virdanix::effects {
namespace {

using Position = std::pair<int16_t, int16_t>;

constexpr Position kLayer1[] = {
    {127, 399}, {294, 177}, {134, 335}, {244, 367}, {268, 240}, {15, 142},  {131, 201}, {35, 318},
    {315, 166}, {278, 214}, {12, 227},  {43, 300},  {316, 327}, {174, 294}, {13, 183},  {198, 364},
    {130, 270}, {112, 231}, {58, 288},  {1, 219},   {33, 349},  {141, 109}, {87, 395},  {187, 273},
};
constexpr Position kLayer2[] = {
    {88, 114},  {145, 131}, {220, 158}, {30, 172},  {183, 197}, {230, 215}, {207, 233}, {214, 258},
    {14, 271},  {3, 293},   {168, 314}, {163, 334}, {46, 358},  {260, 372}, {250, 341}, {187, 394},
};
constexpr Position kLayer3[] = {
    {211, 110}, {319, 150}, {147, 190}, {96, 230}, {36, 270}, {27, 310}, {79, 350}, {300, 390},
};

template <size_t N>
StarLayer MakeLayer(const Position (&positions)[N], uint16_t speed, uint16_t starColour, uint16_t textOffset) {
  StarLayer layer{{}, speed, starColour, textOffset};
  for (const auto& [x, y] : positions) {
    layer.stars.push_back(Star{.x = x, .y = y});
  }
  return layer;
}

constexpr uint8_t kFirstTextColour = 64;
constexpr uint8_t kLastTextColour = 127;  // the text colours and the three star-over-text bands

}  // namespace

std::array<StarLayer, 3> MakeStarLayers() {
  return {MakeLayer(kLayer1, 1, 48, 16), MakeLayer(kLayer2, 2, 49, 32), MakeLayer(kLayer3, 3, 50, 48)};
}

void StarField::EraseStars() {
  for (const StarLayer& layer : layers) {
    for (const Star& star : layer.stars) {
      if (star.drawnColour == 0) {
        continue;
      }
      // A star's own colour was drawn only over 0; any other colour is the one beneath plus the offset.
      const uint16_t colour = star.drawnColour == layer.starColour
                                  ? uint16_t{0}
                                  : static_cast<uint16_t>(star.drawnColour - layer.textOffset);
      screen_.PutPixel(static_cast<uint16_t>(star.drawnX + starOffsetX_), static_cast<uint16_t>(star.drawnY),
                       static_cast<uint8_t>(colour));
    }
  }
}

void StarField::MoveStars() {
  for (StarLayer& layer : layers) {
    for (Star& star : layer.stars) {
      star.x = static_cast<int16_t>(star.x + layer.speed);
      if (star.x >= 320) {
        star.x = static_cast<int16_t>(star.x - 320);
      }
      star.drawnColour = 0;
      star.drawnX = star.x;
      star.drawnY = star.y;
      const uint8_t beneath =
          screen_.GetPixel(static_cast<uint16_t>(star.x + starOffsetX_), static_cast<uint16_t>(star.y));
      uint16_t colour = 0;
      if (beneath == 0) {
        colour = layer.starColour;
      } else if (beneath >= kFirstTextColour && beneath <= kLastTextColour) {
        colour = static_cast<uint16_t>(beneath + layer.textOffset);
      } else {
        continue;  // hidden behind the picture or another star this frame
      }
      screen_.PutPixel(static_cast<uint16_t>(star.drawnX + starOffsetX_), static_cast<uint16_t>(star.drawnY),
                       static_cast<uint8_t>(colour));
      star.drawnColour = colour;
    }
  }
}

}  // namespace virdanix::effects
