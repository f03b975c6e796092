#include <gtest/gtest.h>

#include "display/Screen.h"
#include "tests/display/IntroPc.h"

namespace virdanix::display {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  testing::IntroPc machine;
  Screen screen{machine.pc};
};

TEST_F(ScreenTest, SetPlanarModeLeavesTheUnchainedRegistersAndClearPlanes) {
  machine.pc.BiosSetMode(0x03);
  screen.SetPlanarMode();
  machine::Vga& vga = machine.pc.vga();
  EXPECT_FALSE(vga.IsTextMode());
  // From the values of mode 13h: memory mode 0Eh, graphics mode 40h, misc 05h, max scan line 41h,
  // underline 40h, mode control A3h.
  EXPECT_EQ(vga.Sequencer(0x04), 0x06);
  EXPECT_EQ(vga.Graphics(0x05), 0x40);
  EXPECT_EQ(vga.Graphics(0x06), 0x05);
  EXPECT_EQ(vga.Sequencer(0x02), 0x0F);
  EXPECT_EQ(vga.Crtc(0x09), 0x40);
  EXPECT_EQ(vga.Crtc(0x14), 0x00);
  EXPECT_EQ(vga.Crtc(0x17), 0xE3);
  EXPECT_EQ(vga.Crtc(0x13), 0x50);
  EXPECT_EQ(vga.StartAddress(), 0x0000);
  for (unsigned plane = 0; plane < 4; ++plane) {
    for (const uint8_t byte : vga.Plane(plane)) {
      ASSERT_EQ(byte, 0) << "plane " << plane;
    }
  }
}

TEST_F(ScreenTest, PutPixelAddressesPlaneAndOffset) {
  screen.SetPlanarMode();
  struct Case {
    uint16_t x, y;
    unsigned plane;
    unsigned offset;
  };
  const Case cases[] = {
      {0, 0, 0, 0},     {1, 0, 1, 0},     {3, 0, 3, 0},       {4, 0, 0, 1},        {0, 1, 0, 160},
      {319, 0, 3, 79},  {320, 0, 0, 80},  {639, 399, 3, 63999}, {321, 7, 1, 7 * 160 + 80},
  };
  uint8_t colour = 1;
  for (const Case& c : cases) {
    screen.PutPixel(c.x, c.y, colour);
    for (unsigned plane = 0; plane < 4; ++plane) {
      EXPECT_EQ(machine.pc.vga().Plane(plane)[c.offset], plane == c.plane ? colour : 0)
          << "x " << c.x << " y " << c.y << " plane " << plane;
    }
    EXPECT_EQ(machine.pc.vga().Sequencer(0x02), 1 << c.plane) << "Map Mask is left as set";
    EXPECT_EQ(screen.GetPixel(c.x, c.y), colour);
    EXPECT_EQ(machine.pc.vga().Graphics(0x04), c.plane) << "read plane is left as set";
    screen.PutPixel(c.x, c.y, 0);
    ++colour;
  }
}

TEST_F(ScreenTest, SamePointOnTheTwoPagesIsOnePlaneEightyBytesApart) {
  screen.SetPlanarMode();
  screen.PutPixel(13, 250, 0x41);
  screen.PutPixel(13 + 320, 250, 0x42);
  EXPECT_EQ(machine.pc.vga().Plane(1)[250 * 160 + 3], 0x41);
  EXPECT_EQ(machine.pc.vga().Plane(1)[250 * 160 + 3 + 80], 0x42);
  EXPECT_EQ(screen.GetPixel(13, 250), 0x41);
  EXPECT_EQ(screen.GetPixel(333, 250), 0x42);
}

TEST_F(ScreenTest, ShowPageMovesTheWindowByStartAddressLowOnly) {
  screen.SetPlanarMode();
  screen.PutPixel(0, 0, 5);
  screen.PutPixel(320, 0, 9);
  screen.PutPixel(639, 399, 11);
  std::vector<uint8_t> shown(320 * 400);
  struct Case {
    uint8_t page;
    uint16_t start;
    uint8_t topLeft;
    uint8_t bottomRight;
  };
  for (const Case& c : {Case{1, 0x50, 9, 11}, Case{0, 0x00, 5, 0}, Case{1, 0x50, 9, 11}}) {
    screen.ShowPage(c.page);
    EXPECT_EQ(machine.pc.vga().StartAddress(), c.start);
    EXPECT_EQ(machine.pc.vga().Crtc(0x0C), 0);
    machine.pc.vga().RenderIndexed(shown);
    EXPECT_EQ(shown.front(), c.topLeft) << "page " << int{c.page};
    EXPECT_EQ(shown.back(), c.bottomRight) << "page " << int{c.page};
  }
}

TEST_F(ScreenTest, WaitRetraceReturnsAtTheStartOfTheNextRetrace) {
  const uint64_t before = machine.RetracesSoFar();
  screen.WaitRetrace();
  const uint64_t first = machine.RetracesSoFar();
  EXPECT_EQ(first, before + 1);
  const uint64_t dots = machine.pc.host().VideoDotsNow();
  EXPECT_TRUE(machine::Vga::InRetrace(dots));
  EXPECT_LT(dots - machine::Vga::RetraceStartDots(first), machine::Vga::kDotsPerLine) << "returns as it begins";
  // Entered during that retrace: lets it end and returns at the start of the next one.
  screen.WaitRetrace();
  EXPECT_EQ(machine.RetracesSoFar(), first + 1);
  EXPECT_LT(machine.pc.host().VideoDotsNow() - machine::Vga::RetraceStartDots(first + 1), machine::Vga::kDotsPerLine);
}

}  // namespace
}  // namespace virdanix::display
