#include "host/TerminalScreen.h"

#include <algorithm>
#include <array>

namespace virdanix::host {
namespace {

constexpr std::array<std::string_view, 256> kCp437{
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", "\u00A0",
};

constexpr unsigned kColumns = 80;
constexpr unsigned kRows = 25;

// The display numbers its colours blue-green-red (bit 0 blue); ANSI numbers them red-green-blue.
constexpr std::array<unsigned, 8> kAnsiOfDisplayColour{0, 4, 2, 6, 1, 5, 3, 7};

bool IsInvisible(uint8_t character, uint8_t attribute) {
  const bool blank = character == 0x00 || character == 0x20 || character == 0xFF;
  return blank && (attribute & 0x70) == 0;
}

std::string Sgr(uint8_t attribute) {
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
void AppendLine(std::string& out, std::span<const uint8_t> row, unsigned width) {
  int current = -1;
  for (unsigned column = 0; column < width; ++column) {
    const uint8_t attribute = row[column * 2 + 1];
    if (attribute != current) {
      out += Sgr(attribute);
      current = attribute;
    }
    out += kCp437[row[column * 2]];
  }
  out += "\x1b[0m\n";
}

}  // namespace

std::string_view Cp437ToUtf8(uint8_t character) { return kCp437[character]; }

std::string TerminalText(std::span<const uint8_t, 4000> cells, unsigned cursorRow, unsigned cursorColumn) {
  std::string out;
  const unsigned rowsAbove = std::min(cursorRow, kRows);
  for (unsigned row = 0; row < rowsAbove; ++row) {
    const std::span<const uint8_t> cellsOfRow = cells.subspan(row * kColumns * 2, kColumns * 2);
    AppendLine(out, cellsOfRow, VisibleWidth(cellsOfRow, kColumns));
  }
  if (cursorRow < kRows) {
    const std::span<const uint8_t> row = cells.subspan(cursorRow * kColumns * 2, kColumns * 2);
    const unsigned width = VisibleWidth(row, std::min(cursorColumn, kColumns));
    if (width > 0) AppendLine(out, row, width);
  }
  return out;
}

}  // namespace virdanix::host
