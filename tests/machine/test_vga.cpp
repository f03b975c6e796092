// The VGA: planar and chain-4 memory, the DAC, the attribute controller, the displayed picture in
// both graphics modes and text mode, and the beam timing behind input status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "machine/Pc.h"
#include "machine/TextFont.h"
#include "machine/Time.h"
#include "machine/Vga.h"

namespace virdanix::machine {
namespace {

// A host whose beam stands where the test puts it.
struct BeamHost : Host {
  uint64_t dots = 0;
  uint64_t VideoDotsNow() override { return dots; }
  void WaitForEvent() override {}
};

struct VgaTest : ::testing::Test {
  BeamHost host;
  Pc pc{host, {}};
  Vga& vga = pc.vga();

  void SetRegister(uint16_t indexPort, uint8_t index, uint8_t value) {
    pc.Out16(indexPort, static_cast<uint16_t>(value << 8 | index));
  }
  // The unchained 320x400 mode with its 640-pixel virtual width, as the program sets it.
  void SetPlanarMode() {
    pc.BiosSetMode(0x13);
    SetRegister(0x3C4, 0x04, static_cast<uint8_t>((vga.Sequencer(0x04) & 0xF7) | 0x04));
    SetRegister(0x3CE, 0x05, vga.Graphics(0x05) & 0xEF);
    SetRegister(0x3CE, 0x06, vga.Graphics(0x06) & 0xFD);
    SetRegister(0x3C4, 0x02, 0x0F);
    SetRegister(0x3D4, 0x09, vga.Crtc(0x09) & 0xE0);
    SetRegister(0x3D4, 0x14, vga.Crtc(0x14) & 0xBF);
    SetRegister(0x3D4, 0x17, vga.Crtc(0x17) | 0x40);
    SetRegister(0x3D4, 0x13, 0x50);
  }
  std::vector<uint8_t> Render() {
    std::vector<uint8_t> out(Vga::kIndexedWidth * Vga::kIndexedHeight, 0xEE);
    vga.RenderIndexed(out);
    return out;
  }
};

TEST_F(VgaTest, MapMaskPicksWrittenPlanesAndReadMapSelectTheReadOne) {
  SetPlanarMode();
  struct Case {
    uint8_t mapMask;
    uint8_t value;
    std::array<uint8_t, 4> planes;  // what each plane holds at the offset afterwards
  };
  const Case cases[] = {
      {0x0F, 0x11, {0x11, 0x11, 0x11, 0x11}},
      {0x01, 0x22, {0x22, 0x11, 0x11, 0x11}},
      {0x0A, 0x33, {0x22, 0x33, 0x11, 0x33}},
      {0x00, 0x44, {0x22, 0x33, 0x11, 0x33}},  // no plane enabled: the write is lost
      {0x04, 0x55, {0x22, 0x33, 0x55, 0x33}},
  };
  for (const Case& c : cases) {
    SetRegister(0x3C4, 0x02, c.mapMask);
    pc.Write8({0xA000, 0x1234}, c.value);
    for (uint8_t plane = 0; plane < 4; ++plane) {
      SetRegister(0x3CE, 0x04, plane);
      EXPECT_EQ(pc.Read8({0xA000, 0x1234}), c.planes[plane]) << "mask " << int(c.mapMask) << " plane " << int(plane);
    }
  }
  EXPECT_EQ(pc.Read8({0xA000, 0x1235}), 0);  // the neighbour is untouched
}

TEST_F(VgaTest, ModeThirteenIsChainFourAndDoubleScanned) {
  pc.BiosSetMode(0x13);
  for (unsigned plane = 0; plane < 4; ++plane) {
    EXPECT_EQ(std::count(vga.Plane(plane).begin(), vga.Plane(plane).end(), 0), Vga::kPlaneSize);
  }
  struct Pixel {
    unsigned x, y;
    uint8_t colour;
  };
  const Pixel pixels[] = {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 0, 4}, {4, 0, 5}, {319, 199, 6}, {160, 100, 7}};
  for (const Pixel& p : pixels) pc.Write8({0xA000, static_cast<uint16_t>(p.y * 320 + p.x)}, p.colour);
  for (const Pixel& p : pixels) {
    EXPECT_EQ(pc.Read8({0xA000, static_cast<uint16_t>(p.y * 320 + p.x)}), p.colour);
  }
  EXPECT_EQ(vga.Plane(1)[0], 2);  // offset 1: plane 1 at 0
  EXPECT_EQ(vga.Plane(0)[4], 5);  // offset 4: plane 0 at 4
  const auto picture = Render();
  for (const Pixel& p : pixels) {
    EXPECT_EQ(picture[(2 * p.y) * 320 + p.x], p.colour) << p.x << "," << p.y;
    EXPECT_EQ(picture[(2 * p.y + 1) * 320 + p.x], p.colour) << p.x << "," << p.y;
  }
  // Start address 1 in the double-word mode moves the picture by four pixels.
  SetRegister(0x3D4, 0x0D, 0x01);
  EXPECT_EQ(Render()[0], 5);
}

TEST_F(VgaTest, PlanarModeShowsTheWindowAtTheStartAddress) {
  SetPlanarMode();
  // Pixel (x, y) of the 640x400 virtual screen: plane x & 3, offset y * 160 + x / 4.
  auto put = [&](unsigned x, unsigned y, uint8_t colour) {
    SetRegister(0x3C4, 0x02, static_cast<uint8_t>(1u << (x & 3)));
    pc.Write8({0xA000, static_cast<uint16_t>(y * 160 + x / 4)}, colour);
  };
  put(0, 0, 10);
  put(319, 0, 11);
  put(320, 0, 12);
  put(5, 1, 13);
  put(639, 399, 14);
  auto picture = Render();
  EXPECT_EQ(picture[0], 10);
  EXPECT_EQ(picture[319], 11);
  EXPECT_EQ(picture[320 + 5], 13);  // one scan line per row: line 1 is pixel row 1
  EXPECT_EQ(picture[399 * 320 + 319], 0);
  SetRegister(0x3D4, 0x0D, 0x50);  // the right page
  picture = Render();
  EXPECT_EQ(picture[0], 12);
  EXPECT_EQ(picture[399 * 320 + 319], 14);
  EXPECT_EQ(vga.StartAddress(), 0x0050);
  EXPECT_FALSE(vga.IsTextMode());
}

TEST_F(VgaTest, DacIndexesAutoIncrementThroughRedGreenBlue) {
  pc.Out8(0x3C8, 0xFF);  // the last entry, then on to entry 0
  const uint8_t written[] = {0x01, 0x02, 0xC3, 0x3F, 0x40, 0x7F};
  for (const uint8_t v : written) pc.Out8(0x3C9, v);
  EXPECT_EQ(pc.In8(0x3C8), 0x01);
  const uint8_t expected[] = {0x01, 0x02, 0x03, 0x3F, 0x00, 0x3F};  // six bits kept
  EXPECT_EQ(vga.Dac()[765], 0x01);
  EXPECT_EQ(vga.Dac()[0], 0x3F);
  pc.Out8(0x3C7, 0xFF);
  EXPECT_EQ(pc.In8(0x3C7), 0x03);
  for (const uint8_t v : expected) EXPECT_EQ(pc.In8(0x3C9), v);
  // A write index set in between does not disturb the read index.
  pc.Out8(0x3C7, 0x00);
  EXPECT_EQ(pc.In8(0x3C9), 0x3F);
  pc.Out8(0x3C8, 0x10);
  EXPECT_EQ(pc.In8(0x3C7), 0x00);
  EXPECT_EQ(pc.In8(0x3C9), 0x00);
}

TEST_F(VgaTest, AttributeControllerFlipFlopIsResetByInputStatus) {
  pc.In8(0x3DA);
  pc.Out8(0x3C0, 0x21);  // index 1, palette address source on
  pc.Out8(0x3C0, 0x2A);
  EXPECT_EQ(vga.Attribute(0x01), 0x2A);
  pc.Out8(0x3C0, 0x02);  // a half-done pair ...
  pc.In8(0x3DA);         // ... forgotten: the next byte is an index again
  pc.Out8(0x3C0, 0x03);
  pc.Out8(0x3C0, 0x15);
  EXPECT_EQ(vga.Attribute(0x02), 0x02);
  EXPECT_EQ(vga.Attribute(0x03), 0x15);
  pc.Out8(0x3C0, 0x03);
  EXPECT_EQ(pc.In8(0x3C1), 0x15);
}

TEST(VgaTiming, RetraceIsTwoLinesAtTheEndOfEachFrame) {
  constexpr uint64_t kLine = Vga::kDotsPerLine;
  constexpr uint64_t kFrame = Vga::kDotsPerFrame;
  EXPECT_EQ(Vga::RetraceStartDots(1), 412 * kLine);
  EXPECT_EQ(Vga::RetraceStartDots(3) - Vga::RetraceStartDots(2), kFrame);
  // 70.086 frames a second.
  EXPECT_NEAR(static_cast<double>(kDotHz) / kFrame, 70.086, 0.0005);

  struct Case {
    uint64_t dots;
    bool inRetrace;
    uint64_t nextEdge;
  };
  const Case cases[] = {
      {0, false, 412 * kLine},
      {412 * kLine - 1, false, 412 * kLine},
      {412 * kLine, true, 414 * kLine},
      {414 * kLine - 1, true, 414 * kLine},
      {414 * kLine, false, kFrame + 412 * kLine},
      {kFrame - 1, false, kFrame + 412 * kLine},
      {5 * kFrame + 413 * kLine, true, 5 * kFrame + 414 * kLine},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Vga::InRetrace(c.dots), c.inRetrace) << c.dots;
    EXPECT_EQ(Vga::NextEdgeAfter(c.dots), c.nextEdge) << c.dots;
  }
}

TEST_F(VgaTest, InputStatusFollowsTheBeam) {
  struct Case {
    uint64_t dots;
    uint8_t status;
  };
  const Case cases[] = {
      {0, 0x00},
      {640, 0x01},                              // horizontal blanking
      {400 * 800, 0x01},                        // vertical blanking before the pulse
      {412 * 800, 0x09},                        // the pulse
      {413 * 800 + 799, 0x09},
      {414 * 800, 0x01},
      {Vga::kDotsPerFrame * 1000 + 412 * 800 + 3, 0x09},
  };
  for (const Case& c : cases) {
    host.dots = c.dots;
    EXPECT_EQ(pc.In8(0x3DA), c.status) << c.dots;
  }
}

// The 8-bit colour of a text attribute nibble in the BIOS text palette.
std::array<uint8_t, 3> TextColour(const Vga& vga, unsigned nibble) {
  const unsigned entry = vga.Attribute(static_cast<uint8_t>(nibble));
  std::array<uint8_t, 3> rgb{};
  for (unsigned c = 0; c < 3; ++c) {
    const uint8_t v = vga.Dac()[entry * 3 + c];
    rgb[c] = static_cast<uint8_t>(v << 2 | v >> 4);
  }
  return rgb;
}

std::array<uint8_t, 3> DotAt(const std::vector<uint8_t>& rgb, unsigned x, unsigned y) {
  const size_t at = (size_t{y} * Vga::kTextPixelWidth + x) * 3;
  return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

TEST_F(VgaTest, TextCellsAreDrawnWithGlyphsColoursBlinkAndCursor) {
  pc.BiosSetMode(0x03);
  EXPECT_TRUE(vga.IsTextMode());
  // Cells: 'A' yellow on blue at (0, 0); a horizontal line at (0, 1); 'A' at (0, 2); a blinking
  // white-on-red 'A' at (0, 3). The cursor stands on (0, 2) with its default shape.
  pc.Write16({0xB800, 0}, 0x1E41);
  pc.Write16({0xB800, 2}, 0x07C4);
  pc.Write16({0xB800, 4}, 0x0741);
  pc.Write16({0xB800, 6}, 0xCF41);
  pc.BiosSetCursorPosition(0, 0, 2);
  EXPECT_TRUE(vga.CursorVisible());
  EXPECT_EQ(vga.CursorRow(), 0u);
  EXPECT_EQ(vga.CursorColumn(), 2u);

  std::vector<uint8_t> rgb(Vga::kTextPixelWidth * Vga::kTextPixelHeight * 3);
  vga.RenderTextRgb(rgb, 0);
  const auto yellow = TextColour(vga, 0x0E);
  const auto blue = TextColour(vga, 0x01);
  const auto grey = TextColour(vga, 0x07);
  const auto black = TextColour(vga, 0x00);
  const auto white = TextColour(vga, 0x0F);
  const auto red = TextColour(vga, 0x04);
  EXPECT_EQ(yellow, (std::array<uint8_t, 3>{255, 255, 85}));
  EXPECT_EQ(blue, (std::array<uint8_t, 3>{0, 0, 170}));
  const auto& glyphA = kTextFont[0x41];
  const auto& glyphLine = kTextFont[0xC4];
  for (unsigned y = 0; y < 16; ++y) {
    for (unsigned x = 0; x < 8; ++x) {
      const bool on = (glyphA[y] >> (7 - x) & 1) != 0;
      EXPECT_EQ(DotAt(rgb, x, y), on ? yellow : blue) << x << "," << y;
      EXPECT_EQ(DotAt(rgb, 27 + x, y), on ? white : red) << "blink phase on";
    }
    EXPECT_EQ(DotAt(rgb, 8, y), blue);  // the ninth dot of a letter is background
    const bool lineOn = (glyphLine[y] & 1) != 0;
    EXPECT_EQ(DotAt(rgb, 17, y), lineOn ? grey : black);  // C4h repeats its eighth dot
    const bool cursorLine = y >= 13 && y <= 14;
    EXPECT_EQ(DotAt(rgb, 19, y), cursorLine ? grey : ((glyphA[y] >> 6 & 1) != 0 ? grey : black));
  }
  // Sixteen frames later the blinking letter is gone; eight frames later the cursor is.
  vga.RenderTextRgb(rgb, 16);
  for (unsigned y = 0; y < 16; ++y) EXPECT_EQ(DotAt(rgb, 27 + 1, y), red);
  vga.RenderTextRgb(rgb, 8);
  EXPECT_EQ(DotAt(rgb, 18, 13), black);
  EXPECT_EQ(DotAt(rgb, 27 + 1, 6), (glyphA[6] & 0x40) != 0 ? white : red);
}

TEST_F(VgaTest, CursorShapeHidesTheCursor) {
  struct Case {
    uint8_t start, end;
    bool visible;
  };
  const Case cases[] = {{0x0D, 0x0E, true}, {0x08, 0x00, false}, {0x20, 0x0F, false}, {0x0E, 0x0E, true}};
  for (const Case& c : cases) {
    pc.BiosSetCursorShape(c.start, c.end);
    EXPECT_EQ(vga.CursorVisible(), c.visible) << int(c.start) << "-" << int(c.end);
  }
}

TEST_F(VgaTest, RenderRefusesAPictureTooSmall) {
  std::vector<uint8_t> small(100);
  EXPECT_THROW(vga.RenderIndexed(small), std::invalid_argument);
  EXPECT_THROW(vga.RenderTextRgb(small, 0), std::invalid_argument);
}

}  // namespace
}  // namespace virdanix::machine
