#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "machine/Vga.h"
#include "shell/EndScreen.h"
#include "tests/display/IntroPc.h"

namespace virdanix::shell {
namespace {

std::vector<uint8_t> EndScreenFile(size_t bytes) {
  std::vector<uint8_t> file(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    file[i] = static_cast<uint8_t>(i % 2 == 0 ? 'A' + i / 2 % 26 : 0x10 + i / 160);
  }
  return file;
}

class EndScreenTest : public ::testing::Test {
 protected:
  EndScreenTest() {
    machine.pc.BiosSetMode(0x13);
    FileBuffer.fill(0x5A);  // what the picture loader leaves, as far as the end screen is concerned
  }

  // The text cell at (row, column) as character | attribute << 8.
  uint16_t Cell(size_t row, size_t column) {
    const auto cells = machine.pc.vga().TextCells();
    const size_t i = (row * 80 + column) * 2;
    return static_cast<uint16_t>(cells[i] | cells[i + 1] << 8);
  }

  testing::IntroPc machine;
  effects::FileBufferBytes FileBuffer{};
};

TEST_F(EndScreenTest, EighteenRowsOfTheFileWithTheCursorBelow) {
  std::vector<uint8_t> file = EndScreenFile(2880);
  file.resize(3000, 0xEE);  // anything after 2880 bytes is ignored
  machine.WriteFile("virdanix.002", file);
  LoadEndScreen(machine.pc, FileBuffer);
  // Changing the file during the show changes nothing.
  machine.WriteFile("virdanix.002", std::vector<uint8_t>(2880, 0x33));
  ShowEndScreen(machine.pc, FileBuffer);

  EXPECT_TRUE(machine.pc.vga().IsTextMode());
  for (size_t row = 0; row < 25; ++row) {
    for (size_t column = 0; column < 80; ++column) {
      const size_t i = (row * 80 + column) * 2;
      const uint16_t expected = row < 18 ? static_cast<uint16_t>(file[i] | file[i + 1] << 8) : 0x0720;
      ASSERT_EQ(Cell(row, column), expected) << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(machine.pc.vga().CursorRow(), 18u);
  EXPECT_EQ(machine.pc.vga().CursorColumn(), 0u);
  EXPECT_TRUE(machine.pc.vga().CursorVisible()) << "the mode set brings the cursor back";
  EXPECT_EQ(machine.Console(), "");
}

TEST_F(EndScreenTest, AShortOrMissingFileShowsBlankCellsForWhatIsMissingAndSaysSo) {
  struct Case {
    size_t bytes;  // SIZE_MAX: no file
    const char* message;
  };
  const Case cases[] = {
      {101, "virdanix.002: the end screen file is short (101 of 2880 bytes); the show goes on without the rest\n\r"},
      {0, "virdanix.002: the end screen file is short (0 of 2880 bytes); the show goes on without the rest\n\r"},
      {SIZE_MAX, "virdanix.002: cannot open the end screen file; the show goes on without it\n\r"},
  };
  for (const Case& c : cases) {
    testing::IntroPc fresh;
    effects::FileBufferBytes buffer;
    buffer.fill(0x5A);
    const std::vector<uint8_t> file = EndScreenFile(c.bytes == SIZE_MAX ? 0 : c.bytes);
    if (c.bytes != SIZE_MAX) {
      fresh.WriteFile("virdanix.002", file);
    }
    LoadEndScreen(fresh.pc, buffer);
    EXPECT_EQ(fresh.Console(), c.message);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(file.size()), buffer.end(),
                            [](uint8_t v) { return v == 0; }))
        << c.bytes << " bytes: no leftovers of the picture";
  }
}

}  // namespace
}  // namespace virdanix::shell
