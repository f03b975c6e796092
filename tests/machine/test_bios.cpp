// The video BIOS: the state each mode set leaves, the cursor services and the teletype output.
#include <gtest/gtest.h>

#include <string>

#include "machine/Bios.h"
#include "machine/VideoModes.h"
#include "machine/Vga.h"
#include "test_machine_fixture.h"

namespace virdanix::machine {
namespace {

using testing::MachineFixture;

std::array<uint8_t, 3> DacEntry(const Vga& vga, unsigned entry) {
  return {vga.Dac()[entry * 3], vga.Dac()[entry * 3 + 1], vga.Dac()[entry * 3 + 2]};
}

std::string TextRow(Vga& vga, unsigned row) {
  std::string text;
  for (unsigned column = 0; column < 80; ++column) {
    text.push_back(static_cast<char>(vga.TextCells()[(row * 80 + column) * 2]));
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(Bios, PowerOnLeavesTheColourTextModeWithItsPaletteAndCursor) {
  MachineFixture m;
  Vga& vga = m.pc.vga();
  EXPECT_TRUE(vga.IsTextMode());
  EXPECT_EQ(vga.StartAddress(), 0);
  for (unsigned cell = 0; cell < 2000; ++cell) {
    ASSERT_EQ(vga.TextCells()[cell * 2], 0x20);
    ASSERT_EQ(vga.TextCells()[cell * 2 + 1], 0x07);
  }
  EXPECT_TRUE(vga.CursorVisible());
  EXPECT_EQ(vga.CursorRow(), 0u);
  EXPECT_EQ(vga.CursorColumn(), 0u);
  EXPECT_EQ(vga.Crtc(0x0A), 0x0D);
  EXPECT_EQ(vga.Crtc(0x0B), 0x0E);
  EXPECT_EQ(m.pc.Read8({Bios::kDataSegment, Bios::kVideoMode}), 0x03);
  // Attribute 6 is brown (EGA colour 14h), attribute 8 dark grey (38h), through the EGA DAC.
  struct Case {
    unsigned attribute;
    std::array<uint8_t, 3> rgb;
  };
  const Case cases[] = {{0, {0, 0, 0}},       {1, {0, 0, 42}},   {6, {42, 21, 0}},
                        {7, {42, 42, 42}},    {8, {21, 21, 21}}, {14, {63, 63, 21}},
                        {15, {63, 63, 63}}};
  for (const Case& c : cases) {
    EXPECT_EQ(DacEntry(vga, vga.Attribute(static_cast<uint8_t>(c.attribute))), c.rgb) << c.attribute;
  }
  EXPECT_EQ(DacEntry(vga, 63), (std::array<uint8_t, 3>{63, 63, 63}));
}

TEST(Bios, ModeThirteenLoadsTheVgaDefaultsAndClearsMemory) {
  MachineFixture m;
  Vga& vga = m.pc.vga();
  m.pc.Write8({0xA000, 0x0100}, 0x55);  // left from text mode: cleared by the mode set
  m.pc.BiosSetMode(0x13);
  EXPECT_FALSE(vga.IsTextMode());
  EXPECT_EQ(m.pc.Read8({0xA000, 0x0100}), 0);
  struct Register {
    uint8_t index, value;
  };
  for (const Register r : {Register{0x09, 0x41}, {0x14, 0x40}, {0x17, 0xA3}, {0x13, 0x28}, {0x0C, 0}, {0x0D, 0}}) {
    EXPECT_EQ(vga.Crtc(r.index), r.value) << std::hex << int(r.index);
  }
  EXPECT_EQ(vga.Sequencer(0x04) & 0x08, 0x08);  // chain 4
  EXPECT_EQ(vga.Sequencer(0x02), 0x0F);
  struct Case {
    unsigned entry;
    std::array<uint8_t, 3> rgb;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},     {6, {42, 21, 0}},    {15, {63, 63, 63}},  {16, {0, 0, 0}},
      {23, {24, 24, 24}}, {31, {63, 63, 63}},  {32, {0, 0, 63}},    {40, {63, 0, 0}},
      {44, {63, 63, 0}},  {48, {0, 63, 0}},    {55, {0, 16, 63}},   {56, {31, 31, 63}},
      {80, {45, 45, 63}}, {104, {0, 0, 28}},   {176, {0, 0, 16}},   {247, {11, 12, 16}},
      {248, {0, 0, 0}},   {255, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(DacEntry(vga, c.entry), c.rgb) << c.entry;

  // Back to text: the cells are blank again and the text palette is back.
  m.pc.BiosSetMode(0x03);
  EXPECT_TRUE(vga.IsTextMode());
  EXPECT_EQ(vga.Crtc(0x09) & 0x1F, 0x0F);
  EXPECT_EQ(DacEntry(vga, 20), (std::array<uint8_t, 3>{42, 21, 0}));
}

TEST(Bios, AModeThisPcDoesNotHaveChangesNothing) {
  MachineFixture m;
  m.pc.Write16({0xB800, 0}, 0x1E41);
  m.pc.BiosSetMode(0x12);
  EXPECT_TRUE(m.pc.vga().IsTextMode());
  EXPECT_EQ(m.pc.Read16({0xB800, 0}), 0x1E41);
}

TEST(Bios, TeletypeMovesWrapsAndScrolls) {
  MachineFixture m;
  Vga& vga = m.pc.vga();
  m.pc.Write8({0xB800, 1}, 0x4F);  // the first cell's colour is kept by the teletype
  m.pc.DosPrintString("ab\x08" "c\x07\r\nx$not printed");
  EXPECT_EQ(TextRow(vga, 0), "ac");
  EXPECT_EQ(vga.TextCells()[1], 0x4F);
  EXPECT_EQ(TextRow(vga, 1), "x");
  EXPECT_EQ(vga.CursorRow(), 1u);
  EXPECT_EQ(vga.CursorColumn(), 1u);

  // Backspace stops at column 0; a full line wraps to the next.
  m.pc.DosPrintString("\r\x08\x08y$");
  EXPECT_EQ(TextRow(vga, 1), "y");
  m.pc.BiosSetCursorPosition(0, 2, 78);
  m.pc.DosPrintString("123$");
  EXPECT_EQ(TextRow(vga, 2).substr(78), "12");
  EXPECT_EQ(TextRow(vga, 3), "3");

  // From the last row a line feed scrolls everything up and blanks the new row with attribute 07h.
  m.pc.Write16({0xB800, 24 * 160 + 10}, 0x1E5A);
  m.pc.BiosSetCursorPosition(0, 24, 0);
  m.pc.DosPrintString("last\n\rnew$");
  EXPECT_EQ(TextRow(vga, 23).substr(0, 4), "last");
  EXPECT_EQ(TextRow(vga, 2), "3");  // one row up
  EXPECT_EQ(TextRow(vga, 24), "new");
  EXPECT_EQ(vga.TextCells()[(24 * 80 + 10) * 2 + 1], 0x07);
  EXPECT_EQ(vga.CursorRow(), 24u);
  EXPECT_EQ(vga.CursorColumn(), 3u);
}

TEST(Bios, CursorServicesProgramTheCrtcAndTheDataArea) {
  MachineFixture m;
  m.pc.BiosSetCursorPosition(0, 18, 0);
  EXPECT_EQ(m.pc.vga().Crtc(0x0E) << 8 | m.pc.vga().Crtc(0x0F), 18 * 80);
  EXPECT_EQ(m.pc.Read8({Bios::kDataSegment, Bios::kCursorRow}), 18);
  m.pc.BiosSetCursorPosition(3, 5, 5);  // another page: remembered, the shown cursor stays
  EXPECT_EQ(m.pc.vga().CursorRow(), 18u);
  m.pc.BiosSetCursorShape(0x08, 0x00);
  EXPECT_FALSE(m.pc.vga().CursorVisible());
  m.pc.BiosSetMode(0x03);  // the mode set brings the default cursor back
  EXPECT_TRUE(m.pc.vga().CursorVisible());
  EXPECT_EQ(m.pc.vga().CursorRow(), 0u);
}

}  // namespace
}  // namespace virdanix::machine
