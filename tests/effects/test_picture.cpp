#include <gtest/gtest.h>

#include <vector>

#include "display/Screen.h"
#include "effects/Picture.h"
#include "tests/display/IntroPc.h"

namespace virdanix::effects {
namespace {

// Source line n is filled with 1 + n % 47 except its first byte, n % 256, and its last, 200 - n.
std::vector<uint8_t> PictureFile(size_t bytes) {
  std::vector<uint8_t> file(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    const size_t line = i / 320;
    const size_t column = i % 320;
    file[i] = static_cast<uint8_t>(column == 0 ? line % 256 : column == 319 ? 200 - line : 1 + line % 47);
  }
  return file;
}

class PictureTest : public ::testing::Test {
 protected:
  PictureTest() {
    screen.SetPlanarMode();
    machine.pc.vga().FillPlanes(0x77);  // shows which lines were drawn
  }

  // Expects screen line y of both pages to hold source line `line` of the file.
  void ExpectLine(unsigned y, const std::vector<uint8_t>& file, size_t line) {
    for (unsigned x = 0; x < 320; ++x) {
      const uint8_t expected = file[line * 320 + x];
      ASSERT_EQ(machine.Pixel(x, y), expected) << "x " << x << " y " << y;
      ASSERT_EQ(machine.Pixel(x + 320, y), expected) << "x " << x + 320 << " y " << y;
    }
  }

  testing::IntroPc machine;
  display::Screen screen{machine.pc};
  FileBufferBytes FileBuffer{};
  Picture picture{machine.pc, screen, FileBuffer};
};

TEST_F(PictureTest, StretchesTwoHundredLinesToThreeHundredOnBothPages) {
  std::vector<uint8_t> file = PictureFile(64000);
  std::vector<uint8_t> longer = file;
  longer.resize(64000 + 320, 0xEE);  // never read
  machine.WriteFile("virdanix.001", longer);
  picture.LoadPicture();

  for (unsigned k = 0; k < 100; ++k) {
    ExpectLine(3 * k, file, 2 * k);
    ExpectLine(3 * k + 1, file, 2 * k + 1);
    ExpectLine(3 * k + 2, file, 2 * k + 1);
  }
  for (unsigned y = 300; y < 400; ++y) {
    ASSERT_EQ(machine.Pixel(5, y), 0x77) << "line " << y << " is below the picture";
  }
  EXPECT_EQ(picture.screenLine, 300);
  EXPECT_TRUE(std::equal(FileBuffer.begin(), FileBuffer.begin() + 320, file.end() - 320));
  EXPECT_TRUE(std::all_of(FileBuffer.begin() + 320, FileBuffer.end(), [](uint8_t v) { return v == 0; }));
  EXPECT_EQ(machine.Console().find("virdanix.001"), std::string::npos) << "nothing to report";
}

TEST_F(PictureTest, OneLineFileShowsItsLineOnAllThreeHundredLines) {
  const std::vector<uint8_t> file = PictureFile(320);
  machine.WriteFile("virdanix.001", file);
  picture.LoadPicture();
  for (unsigned y = 0; y < 300; ++y) {
    ExpectLine(y, file, 0);
  }
  EXPECT_EQ(machine.Console(),
            "virdanix.001: the picture file is short (320 of 64000 bytes); the show goes on without the rest\n\r");
}

TEST_F(PictureTest, AReadThatRunsShortOverwritesOnlyTheFrontOfTheLine) {
  const std::vector<uint8_t> file = PictureFile(740);  // two lines and 100 bytes of the third
  machine.WriteFile("virdanix.001", file);
  picture.LoadPicture();
  ExpectLine(0, file, 0);
  ExpectLine(1, file, 1);
  ExpectLine(2, file, 1);
  for (unsigned y = 3; y < 300; ++y) {
    for (unsigned x = 0; x < 320; ++x) {
      const uint8_t expected = x < 100 ? file[640 + x] : file[320 + x];
      ASSERT_EQ(machine.Pixel(x, y), expected) << "x " << x << " y " << y;
      ASSERT_EQ(machine.Pixel(x + 320, y), expected) << "x " << x + 320 << " y " << y;
    }
  }
  EXPECT_EQ(machine.Console(),
            "virdanix.001: the picture file is short (740 of 64000 bytes); the show goes on without the rest\n\r");
}

TEST_F(PictureTest, EmptyFileDrawsThreeHundredLinesOfColourZero) {
  machine.WriteFile("virdanix.001", {});
  picture.LoadPicture();
  for (unsigned y = 0; y < 400; ++y) {
    for (unsigned x = 0; x < 640; x += 7) {
      ASSERT_EQ(machine.Pixel(x, y), y < 300 ? 0 : 0x77) << "x " << x << " y " << y;
    }
  }
  EXPECT_EQ(machine.Console(),
            "virdanix.001: the picture file is short (0 of 64000 bytes); the show goes on without the rest\n\r");
}

TEST_F(PictureTest, MissingFileIsNamedAndNothingIsDrawn) {
  picture.LoadPicture();
  EXPECT_EQ(machine.Console(), "virdanix.001: cannot open the picture file; the show goes on without it\n\r");
  for (unsigned y = 0; y < 400; y += 3) {
    ASSERT_EQ(machine.Pixel(100, y), 0x77);
  }
}

}  // namespace
}  // namespace virdanix::effects
