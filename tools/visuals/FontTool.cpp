// virdanix-font FONT.txt OUT.cpp
//
// Turns the glyph shapes of the text art source into the shaded 272 x 81 font sheet and writes the
// C++ source of kFontSheet. A glyph is "glyph X" followed by 20 lines of 16 characters, '#' for ink
// and '.' for background; lines starting with ';;' are comments. The shading is the tool's: a chrome
// of the text colours, sky blue above the horizon at line 10 of the cell and bronze ground below it,
// lit from the upper left with a bevel on every edge.
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "GeneratedSource.h"
#include "GlyphCells.h"
#include "TextSource.h"
#include "ToolMain.h"

namespace virdanix::tools::visuals {
namespace {

using Shape = std::array<std::array<bool, kGlyphWidth>, kGlyphHeight>;

// The text colours as ramps from dark to light (palette entries 64..78, sent as 40h..4Eh).
constexpr std::array<uint8_t, 7> kBlue = {0x43, 0x40, 0x44, 0x45, 0x46, 0x41, 0x42};
constexpr std::array<uint8_t, 7> kBronze = {0x49, 0x47, 0x48, 0x4A, 0x4B, 0x4C, 0x4D};
constexpr uint8_t kNearBlack = 0x4E;

// Per cell line: which ramp and how light. The sky darkens towards the horizon, the ground lightens
// away from it, as a polished surface reflects them.
struct Tone {
  bool sky;
  int level;
};
constexpr std::array<Tone, kGlyphHeight> kToneOfLine = {{
    {true, 6}, {true, 6}, {true, 6}, {true, 5}, {true, 5}, {true, 5}, {true, 4}, {true, 4},
    {true, 3}, {true, 2}, {true, 1}, {false, 1}, {false, 2}, {false, 3}, {false, 3}, {false, 4},
    {false, 4}, {false, 5}, {false, 5}, {false, 6}}};

bool Ink(const Shape& shape, int x, int y) {
  return x >= 0 && y >= 0 && x < kGlyphWidth && y < kGlyphHeight && shape[y][x];
}

uint8_t ShadePixel(const Shape& shape, int x, int y) {
  const Tone tone = kToneOfLine[y];
  int level = tone.level;
  if (!Ink(shape, x, y - 1)) level += 2;       // lit top face
  else if (!Ink(shape, x - 1, y)) level += 1;  // lit left face
  if (!Ink(shape, x, y + 1)) level -= 3;       // shadowed underside
  else if (!Ink(shape, x + 1, y)) level -= 2;  // shadowed right face
  if (level < 0) return kNearBlack;
  const auto& ramp = tone.sky ? kBlue : kBronze;
  return ramp[static_cast<size_t>(std::min(level, 6))];
}

std::map<char32_t, Shape> ReadShapes(const std::string& path) {
  const std::vector<SourceLine> lines = ReadSourceLines(path);
  std::map<char32_t, Shape> shapes;
  for (size_t i = 0; i < lines.size(); ++i) {
    const SourceLine& header = lines[i];
    if (header.text.empty() || header.text.starts_with(U";;")) continue;
    if (!header.text.starts_with(U"glyph ") || header.text.size() != 7) {
      throw SourceError(path, header.number, "expected \"glyph X\" with one character X");
    }
    const char32_t c = header.text[6];
    if (c == U' ' || !CellOf(c)) throw SourceError(path, header.number, "no cell in the sheet for " + Describe(c));
    if (shapes.contains(c)) throw SourceError(path, header.number, "second glyph for " + Describe(c));
    if (i + kGlyphHeight >= lines.size()) throw SourceError(path, header.number, "the glyph needs 20 lines");
    Shape shape{};
    for (int y = 0; y < kGlyphHeight; ++y) {
      const SourceLine& row = lines[++i];
      if (row.text.size() != kGlyphWidth) {
        throw SourceError(path, row.number, "a glyph line is 16 characters of '#' and '.'");
      }
      for (int x = 0; x < kGlyphWidth; ++x) {
        const char32_t p = row.text[static_cast<size_t>(x)];
        if (p != U'#' && p != U'.') throw SourceError(path, row.number, "unexpected " + Describe(p));
        shape[y][x] = p == U'#';
      }
    }
    shapes[c] = shape;
  }
  return shapes;
}

int Run(const std::string& path, const std::string& out) {
  const std::map<char32_t, Shape> shapes = ReadShapes(path);
  for (char32_t c : std::u32string(U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!?:\"+-.,();")) {
    if (!shapes.contains(c)) throw std::runtime_error(path + ": no glyph for " + Describe(c));
  }
  std::vector<uint8_t> sheet(static_cast<size_t>(kSheetWidth) * kSheetHeight, 0);
  for (const auto& [c, shape] : shapes) {
    const GlyphCell cell = *CellOf(c);
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        if (!shape[y][x]) continue;
        sheet[static_cast<size_t>((cell.y + y) * kSheetWidth + cell.x + x)] = ShadePixel(shape, x, y);
      }
    }
  }
  WriteArraySource(out, "virdanix-font from assets/visual/font.txt", "kFontSheet", sheet);
  return 0;
}

}  // namespace
}  // namespace virdanix::tools::visuals

int main(int argc, char** argv) {
  CLI::App app{"Shades the glyph shapes into the font sheet and writes its C++ source.", "virdanix-font"};
  std::string path, out;
  app.add_option("FONT", path, "The glyph shapes")->required()->type_name("FONT.txt");
  app.add_option("OUT", out, "The C++ source to write")->required()->type_name("OUT.cpp");
  using namespace virdanix::tools::visuals;
  return RunTool(app, [&] { return Run(path, out); }, argc, argv);
}
