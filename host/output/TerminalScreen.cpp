/*
 * Renders the 80 x 25 text screen as terminal lines. Each row above the cursor, and the cursor
 * row's cells left of the cursor, lose their trailing invisible cells. CP437 characters are then
 * written as UTF-8. In the colour style an SGR code goes out whenever the attribute changes. Cells
 * are interleaved character then attribute, two bytes each, so a row spans 160 bytes.
 * PrintEndScreen feeds the VGA's cells and cursor to TerminalText and returns what
 * process::StdoutFailure makes of the stream.
 */
#include "host/output/TerminalScreen.h"

#include <algorithm>
#include <array>

#include "host/process/Stdout.h"
#include "machine/Cp437.h"
#include "machine/Vga.h"

namespace virdanix::host::output {
namespace {


constexpr unsigned kColumns = 80;
constexpr unsigned kRows = 25;

// The display numbers its colours blue-green-red (bit 0 blue); ANSI numbers them red-green-blue.
constexpr std::array<unsigned, 8> kAnsiOfDisplayColour{0, 4, 2, 6, 1, 5, 3, 7};

// Encodes one code point in one to three bytes; for example 0x263A becomes E2 98 BA.
void AppendUtf8(std::string& out, char32_t c) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) {
    out += byte(c);
  } else if (c < 0x800) {
    out += {byte(0xC0 | c >> 6), byte(0x80 | (c & 0x3F))};
  } else {
    // The display's characters are all in the Basic Multilingual Plane.
    out += {byte(0xE0 | c >> 12), byte(0x80 | (c >> 6 & 0x3F)), byte(0x80 | (c & 0x3F))};
  }
}

// A blank character (00h, space or FFh) counts as invisible only on a black background, bits 4 to
// 6 zero, whatever its foreground or bit 7.
bool IsInvisible(uint8_t character, uint8_t attribute) {
  const bool blank = character == 0x00 || character == 0x20 || character == 0xFF;
  return blank && (attribute & 0x70) == 0;
}

std::string Sgr(uint8_t attribute) {
  // Attribute 1Eh: foreground 6 maps to ANSI 3, bright gives 93; background 1 maps to ANSI 4,
  // giving 44; so ESC[93;44m. Bit 7 is dropped.
  const unsigned foreground = kAnsiOfDisplayColour[attribute & 0x07] + ((attribute & 0x08) != 0 ? 90 : 30);
  const unsigned background = kAnsiOfDisplayColour[(attribute >> 4) & 0x07] + 40;
  return "\x1b[" + std::to_string(foreground) + ';' + std::to_string(background) + 'm';
}

// How many of the row's first `width` cells are left without the invisible cells at their end.
unsigned VisibleWidth(std::span<const uint8_t> row, unsigned width) {
  while (width > 0 && IsInvisible(row[(width - 1) * 2], row[(width - 1) * 2 + 1])) --width;
  return width;
}

// The row's first `width` cells as one terminal line.
void AppendLine(std::string& out, std::span<const uint8_t> row, unsigned width, TextStyle style) {
  // -1 equals no attribute byte, so the first cell always gets its SGR code.
  int current = -1;
  for (unsigned column = 0; column < width; ++column) {
    const uint8_t attribute = row[column * 2 + 1];
    if (style == TextStyle::kColour && attribute != current) {
      out += Sgr(attribute);
      current = attribute;
    }
    AppendUtf8(out, machine::kCp437[row[column * 2]]);
  }
  // The reset keeps the last attribute from colouring the next line or later output.
  if (style == TextStyle::kColour) out += "\x1b[0m";
  out += '\n';
}

}  // namespace

std::string Cp437ToUtf8(uint8_t character) {
  std::string utf8;
  AppendUtf8(utf8, machine::kCp437[character]);
  return utf8;
}

TextStyle ChooseTextStyle(bool plainAsked, bool toTerminal, const char* noColor) {
  // A null pointer means NO_COLOR is unset; an empty value counts as unset too.
  const bool noColorSet = noColor != nullptr && noColor[0] != '\0';
  return !plainAsked && toTerminal && !noColorSet ? TextStyle::kColour : TextStyle::kPlain;
}

std::string TerminalText(std::span<const uint8_t, 4000> cells, unsigned cursorRow, unsigned cursorColumn,
                         TextStyle style) {
  std::string out;
  // A cursor row of 25 or more gives all 25 rows in full and skips the partial row below.
  const unsigned rowsAbove = std::min(cursorRow, kRows);
  for (unsigned row = 0; row < rowsAbove; ++row) {
    const std::span<const uint8_t> cellsOfRow = cells.subspan(row * kColumns * 2, kColumns * 2);
    AppendLine(out, cellsOfRow, VisibleWidth(cellsOfRow, kColumns), style);
  }
  if (cursorRow < kRows) {
    const std::span<const uint8_t> row = cells.subspan(cursorRow * kColumns * 2, kColumns * 2);
    // Only cells left of the cursor count; when they are all invisible, no line is written, not
    // even an empty one.
    const unsigned width = VisibleWidth(row, std::min(cursorColumn, kColumns));
    if (width > 0) AppendLine(out, row, width, style);
  }
  return out;
}

std::string PrintEndScreen(const machine::Vga& vga, TextStyle style, std::ostream& out) {
  // Takes the fixed-extent span of the screen's bytes that TerminalText requires.
  out << TerminalText(vga.TextCells().first<machine::Vga::kTextScreenBytes>(), vga.CursorRow(), vga.CursorColumn(),
                      style);
  return process::StdoutFailure(out, "the end screen");
}

}  // namespace virdanix::host::output
