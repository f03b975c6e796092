#pragma once
// The text screen as a terminal shows it: CP437 characters as UTF-8, attributes as ANSI colours where
// colours are wanted.
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

namespace virdanix::machine {
class Vga;
}

namespace virdanix::host::output {

// The UTF-8 form of a CP437 character as the display draws it (01h is a smiling face, not a control).
std::string Cp437ToUtf8(uint8_t character);

enum class TextStyle {
  kColour,  // 16-colour SGR codes as the attributes change, a reset at the end of each line
  kPlain,   // the characters alone
};

// Colours go only to a terminal, and not when the user asked for plain text (--plain, or NO_COLOR
// set to anything but the empty string).
TextStyle ChooseTextStyle(bool plainAsked, bool toTerminal, const char* noColor);

// The text screen (80 x 25 cells of character and attribute) above the cursor: rows 0 to cursorRow - 1
// in full, then the cells of the cursor row left of the cursor, if any is not blank.
std::string TerminalText(std::span<const uint8_t, 4000> cells, unsigned cursorRow, unsigned cursorColumn,
                         TextStyle style);

// The end screen, the VGA's text screen as the program left it, on `out`; the line that says why when
// stdout could not take it ("cannot write the end screen to stdout"), else "".
std::string PrintEndScreen(const machine::Vga& vga, TextStyle style, std::ostream& out);

}  // namespace virdanix::host::output
