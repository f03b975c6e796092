#include <gtest/gtest.h>

#include "display/Screen.h"
#include "effects/StarField.h"
#include "tests/display/IntroPc.h"

namespace virdanix::effects {
namespace {

class StarFieldTest : public ::testing::Test {
 protected:
  StarFieldTest() { screen.SetPlanarMode(); }

  // Leaves one star in each layer, at the given positions (a layer with no position has none).
  void OnlyStars(std::initializer_list<std::pair<int, Star>> stars) {
    for (StarLayer& layer : field.layers) {
      layer.stars.clear();
    }
    for (const auto& [layer, star] : stars) {
      field.layers[static_cast<size_t>(layer - 1)].stars.push_back(star);
    }
  }

  testing::IntroPc machine;
  display::Screen screen{machine.pc};
  uint16_t StarOffsetX = 0;
  StarField field{screen, StarOffsetX};
};

TEST_F(StarFieldTest, BuiltInLayers) {
  const std::array<size_t, 3> counts = {24, 16, 8};
  const std::array<uint16_t, 3> colours = {48, 49, 50};
  for (size_t i = 0; i < 3; ++i) {
    const StarLayer& layer = field.layers[i];
    EXPECT_EQ(layer.stars.size(), counts[i]);
    EXPECT_EQ(layer.speed, i + 1);
    EXPECT_EQ(layer.starColour, colours[i]);
    EXPECT_EQ(layer.textOffset, 16 * (i + 1));
    for (const Star& star : layer.stars) {
      EXPECT_EQ(star.drawnColour, 0);
      EXPECT_EQ(star.drawnX, 0);
      EXPECT_EQ(star.drawnY, 70);
    }
  }
  EXPECT_EQ(field.layers[0].stars.front().x, 127);
  EXPECT_EQ(field.layers[0].stars.front().y, 399);
  EXPECT_EQ(field.layers[1].stars.back().x, 187);
  EXPECT_EQ(field.layers[1].stars.back().y, 394);
  EXPECT_EQ(field.layers[2].stars[1].x, 319);
  EXPECT_EQ(field.layers[2].stars.back().y, 390);
}

TEST_F(StarFieldTest, FirstFrameErasesNothingThenStarsShowOnBlack) {
  machine.pc.vga().FillPlanes(0x99);
  field.EraseStars();
  for (unsigned plane = 0; plane < 4; ++plane) {
    for (const uint8_t byte : machine.pc.vga().Plane(plane)) {
      ASSERT_EQ(byte, 0x99);
    }
  }
  screen.SetPlanarMode();
  field.MoveStars();
  EXPECT_EQ(machine.Pixel(128, 399), 48);  // layer 1, first star, one pixel on
  EXPECT_EQ(machine.Pixel(90, 114), 49);   // layer 2, first star, two pixels on
  EXPECT_EQ(machine.Pixel(2, 150), 50);    // layer 3, second star, from 319 round to 2
}

TEST_F(StarFieldTest, StarsWrapAtTheRightEdge) {
  struct Case {
    int layer;
    int16_t x;
    int16_t expected;
  };
  for (const Case& c : {Case{1, 319, 0}, Case{2, 318, 0}, Case{2, 319, 1}, Case{3, 319, 2}, Case{3, 316, 319}}) {
    OnlyStars({{c.layer, Star{.x = c.x, .y = 200}}});
    field.MoveStars();
    EXPECT_EQ(field.layers[static_cast<size_t>(c.layer - 1)].stars[0].x, c.expected) << "layer " << c.layer;
  }
}

TEST_F(StarFieldTest, WhatAStarDrawsOverEachColourAndWhatTheEraseRestores) {
  struct Case {
    int layer;
    uint8_t beneath;
    uint8_t drawn;  // 0: hidden
  };
  const Case cases[] = {
      {1, 0, 48},    {2, 0, 49},    {3, 0, 50},     {1, 64, 80},  {2, 70, 102}, {3, 127, 175},
      {1, 1, 0},     {3, 47, 0},    {2, 63, 0},     {1, 128, 0},  {2, 255, 0},  {1, 48, 0},
  };
  for (const Case& c : cases) {
    OnlyStars({{c.layer, Star{.x = 99, .y = 300}}});
    const uint16_t x = static_cast<uint16_t>(99 + c.layer);
    screen.PutPixel(x, 300, c.beneath);
    field.MoveStars();
    EXPECT_EQ(machine.Pixel(x, 300), c.drawn == 0 ? c.beneath : c.drawn) << "beneath " << int{c.beneath};
    EXPECT_EQ(field.layers[static_cast<size_t>(c.layer - 1)].stars[0].drawnColour, c.drawn);
    field.EraseStars();
    EXPECT_EQ(machine.Pixel(x, 300), c.beneath) << "after the erase, beneath " << int{c.beneath};
  }
}

TEST_F(StarFieldTest, SecondStarOnOneBlackPixelHidesBehindTheFirst) {
  OnlyStars({{1, Star{.x = 9, .y = 150}}, {2, Star{.x = 8, .y = 150}}});
  field.MoveStars();
  EXPECT_EQ(machine.Pixel(10, 150), 48);
  EXPECT_EQ(field.layers[1].stars[0].drawnColour, 0);
  field.EraseStars();
  EXPECT_EQ(machine.Pixel(10, 150), 0);
}

TEST_F(StarFieldTest, TwoLayersOnOneLetterPixelStackTheirOffsets) {
  OnlyStars({{1, Star{.x = 9, .y = 350}}, {3, Star{.x = 7, .y = 350}}});
  screen.PutPixel(10, 350, 0x45);
  field.MoveStars();
  EXPECT_EQ(machine.Pixel(10, 350), 0x45 + 16 + 48);
  field.EraseStars();
  // Erased in drawing order, the pixel keeps what the second star found beneath it.
  EXPECT_EQ(machine.Pixel(10, 350), 0x45 + 16);
}

TEST_F(StarFieldTest, StarsLiveOnTheShownPageAndLeaveTheOldOneAtAFlip) {
  OnlyStars({{2, Star{.x = 50, .y = 200}}});
  field.MoveStars();
  EXPECT_EQ(machine.Pixel(52, 200), 49);
  // The flip falls between the erase and the move of one frame.
  field.EraseStars();
  StarOffsetX = 320;
  field.MoveStars();
  EXPECT_EQ(machine.Pixel(52, 200), 0);
  EXPECT_EQ(machine.Pixel(54, 200), 0);
  EXPECT_EQ(machine.Pixel(320 + 54, 200), 49);
  field.EraseStars();
  EXPECT_EQ(machine.Pixel(320 + 54, 200), 0);
}

}  // namespace
}  // namespace virdanix::effects
