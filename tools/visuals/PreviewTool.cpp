// virdanix-visual-preview DATA_DIR OUT_DIR [PAGE]
// virdanix-visual-preview --stretch FRAME.png OUT.png
//
// Renders what the show's visual content looks like, for people to look at while they change it:
//   picture.png    the screen after the fade-in, before any text (320 x 400 shown at 4:3),
//   page.png       the same with page PAGE (1..14, default the fullest) typed and at full colour,
//   font.png       the font sheet in the text colours,
//   endscreen.png  the end screen in the PC's 80-column text mode, 9 x 16 character cells.
// The end screen is drawn with the emulated display's own 8 x 16 character shapes.
// --stretch shows a 320 x 400 frame that a recorded run wrote at 4:3, as the window shows it.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "GlyphCells.h"
#include "RgbaPng.h"
#include "ToolMain.h"
#include "content/Content.h"
#include "machine/TextFont.h"
#include "machine/Vga.h"

namespace virdanix::tools::visuals {
namespace {

using machine::Vga;

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 400;
// 320 x 400 pixels fill a 4:3 screen: each pixel is 5 wide for 3 tall.
constexpr int kScaleX = 5;
constexpr int kScaleY = 3;

using Rgb = std::array<uint8_t, 3>;
using Palette = std::array<Rgb, 256>;

// The show's palette once faded in: background, picture, star greys and text colours.
Palette ShowPalette() {
  static constexpr std::array<uint8_t, 48> kTextColours = {
      9, 9, 25,  45, 45, 57, 61, 61, 63, 5,  5,  17, 17, 17, 33, 25, 25, 41, 33, 33, 49, 21, 9, 9,
      29, 17, 13, 13, 5, 5,  37, 29, 21, 49, 41, 33, 57, 53, 45, 63, 63, 61, 5,  5,  9,  0,  0, 0};
  Palette palette{};
  for (size_t i = 0; i < 47; ++i) {
    for (size_t k = 0; k < 3; ++k) palette[1 + i][k] = Vga::Dac8(content::kPictureColours[i * 3 + k]);
  }
  palette[48] = {Vga::Dac8(35), Vga::Dac8(35), Vga::Dac8(35)};
  palette[49] = {Vga::Dac8(48), Vga::Dac8(48), Vga::Dac8(48)};
  palette[50] = {Vga::Dac8(63), Vga::Dac8(63), Vga::Dac8(63)};
  for (size_t i = 0; i < 16; ++i) {
    for (size_t k = 0; k < 3; ++k) palette[64 + i][k] = Vga::Dac8(kTextColours[i * 3 + k]);
  }
  return palette;
}

std::vector<uint8_t> ReadFile(const std::string& path, size_t size) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(size);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
  if (!in) throw std::runtime_error(path + ": cannot read " + std::to_string(size) + " bytes");
  return bytes;
}

RgbaImage Render(const std::vector<uint8_t>& indices, int width, int height, const Palette& palette, int sx,
                 int sy) {
  RgbaImage image{width * sx, height * sy, {}};
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb& c = palette[indices[static_cast<size_t>((y / sy) * width + x / sx)]];
      const size_t at = static_cast<size_t>(y * image.width + x) * 4;
      image.rgba[at] = c[0];
      image.rgba[at + 1] = c[1];
      image.rgba[at + 2] = c[2];
      image.rgba[at + 3] = 255;
    }
  }
  return image;
}

// Source line 2k lands on screen line 3k, line 2k+1 on 3k+1 and 3k+2, as the loader draws it.
std::vector<uint8_t> ScreenWithPicture(const std::vector<uint8_t>& picture) {
  std::vector<uint8_t> screen(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
  for (int line = 0; line < 300; ++line) {
    const int source = line / 3 * 2 + (line % 3 == 0 ? 0 : 1);
    std::copy_n(picture.begin() + source * kScreenWidth, kScreenWidth, screen.begin() + line * kScreenWidth);
  }
  return screen;
}

void TypePage(std::vector<uint8_t>& screen, int page) {
  for (int k = 0; k < 100; ++k) {
    const char32_t c = content::kPageText[static_cast<size_t>(page * 100 + k)];
    const GlyphCell cell = CellOf(c).value_or(GlyphCell{0, 0});
    const int x0 = k % 20 * kGlyphWidth;
    const int y0 = 296 + k / 20 * 21;
    for (int r = 0; r < kGlyphHeight; ++r) {
      for (int col = 0; col < kGlyphWidth; ++col) {
        screen[static_cast<size_t>((y0 + r) * kScreenWidth + x0 + col)] =
            content::kFontSheet[static_cast<size_t>((cell.y + r) * kSheetWidth + cell.x + col)];
      }
    }
  }
}

int FullestPage() {
  int best = 0;
  long bestCount = -1;
  for (int page = 0; page < 14; ++page) {
    const auto first = content::kPageText.begin() + page * 100;
    const long count = std::count_if(first, first + 100, [](uint8_t c) { return c != ' '; });
    if (count > bestCount) {
      best = page;
      bestCount = count;
    }
  }
  return best;
}

// The text mode: 9-dot cells whose ninth column repeats the eighth for the line characters C0h..DFh,
// the sixteen standard colours, blink shown as steady foreground.
RgbaImage RenderTextScreen(const std::vector<uint8_t>& cells) {
  static constexpr std::array<uint32_t, 16> kColours = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  constexpr int kColumns = 80;
  constexpr int kRows = 18;
  Palette palette{};
  for (size_t i = 0; i < 16; ++i) {
    palette[i] = {static_cast<uint8_t>(kColours[i] >> 16), static_cast<uint8_t>(kColours[i] >> 8),
                  static_cast<uint8_t>(kColours[i])};
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(kColumns) * 9 * kRows * 16);
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      const uint8_t code = cells[static_cast<size_t>((row * kColumns + col) * 2)];
      const uint8_t attribute = cells[static_cast<size_t>((row * kColumns + col) * 2 + 1)];
      const std::array<uint8_t, 16>& shape = machine::kTextFont[code];
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 9; ++x) {
          const int bitX = x < 8 ? x : (code >= 0xC0 && code <= 0xDF ? 7 : -1);
          const bool on = bitX >= 0 && (shape[static_cast<size_t>(y)] & (0x80 >> bitX)) != 0;
          pixels[static_cast<size_t>((row * 16 + y) * kColumns * 9 + col * 9 + x)] =
              on ? (attribute & 0x0F) : ((attribute >> 4) & 0x07);
        }
      }
    }
  }
  return Render(pixels, kColumns * 9, kRows * 16, palette, 2, 2);
}

RgbaImage StretchToFourThree(const RgbaImage& frame) {
  if (frame.width != kScreenWidth || frame.height != kScreenHeight) {
    throw std::runtime_error("a frame of the show is 320 x 400 pixels, not " + std::to_string(frame.width) + " x " +
                             std::to_string(frame.height));
  }
  RgbaImage image{frame.width * kScaleX, frame.height * kScaleY, {}};
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::copy_n(frame.rgba.begin() + ((y / kScaleY) * frame.width + x / kScaleX) * 4, 4,
                  image.rgba.begin() + (y * image.width + x) * 4);
    }
  }
  return image;
}

int Run(const std::string& data, const std::string& out, const std::string& pageNumber) {
  int page = FullestPage();
  if (!pageNumber.empty()) {
    page = pageNumber.size() <= 2 && std::all_of(pageNumber.begin(), pageNumber.end(), ::isdigit)
               ? std::stoi(pageNumber) - 1
               : -1;
    if (page < 0 || page >= 14) throw std::runtime_error("PAGE is a number from 1 to 14, not \"" + pageNumber + "\"");
  }
  const Palette palette = ShowPalette();

  std::vector<uint8_t> screen = ScreenWithPicture(ReadFile(data + "/virdanix.001", 64000));
  WritePng(out + "/picture.png", Render(screen, kScreenWidth, kScreenHeight, palette, kScaleX, kScaleY));
  TypePage(screen, page);
  WritePng(out + "/page.png", Render(screen, kScreenWidth, kScreenHeight, palette, kScaleX, kScaleY));
  const std::vector<uint8_t> sheet(content::kFontSheet.begin(), content::kFontSheet.end());
  WritePng(out + "/font.png", Render(sheet, kSheetWidth, kSheetHeight, palette, kScaleX, kScaleY));
  WritePng(out + "/endscreen.png", RenderTextScreen(ReadFile(data + "/virdanix.002", 2880)));
  return 0;
}

}  // namespace
}  // namespace virdanix::tools::visuals

int main(int argc, char** argv) {
  CLI::App app{"Renders previews of the show's picture, a page, the font and the end screen.",
               "virdanix-visual-preview"};
  std::string data, out, page;
  std::vector<std::string> stretch;
  auto* dataOption = app.add_option("DATA_DIR", data, "The folder of the data files")->type_name("DATA_DIR");
  app.add_option("OUT_DIR", out, "The folder to write the previews into")->type_name("OUT_DIR");
  app.add_option("PAGE", page, "The page to type, 1 to 14 (default: the fullest)")->type_name("PAGE");
  auto* stretchOption = app.add_option("--stretch", stretch, "Show a recorded 320 x 400 frame at 4:3 instead")
                            ->expected(2)
                            ->type_name("FRAME.png OUT.png");
  stretchOption->excludes(dataOption);
  app.callback([&] {
    if (stretch.empty() && (data.empty() || out.empty())) {
      throw CLI::ValidationError("DATA_DIR and OUT_DIR", "needed, unless --stretch is given");
    }
  });
  using namespace virdanix::tools::visuals;
  return RunTool(
      app,
      [&] {
        if (!stretch.empty()) {
          WritePng(stretch[1], StretchToFourThree(ReadPng(stretch[0])));
          return 0;
        }
        return Run(data, out, page);
      },
      argc, argv);
}
