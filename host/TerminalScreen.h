#pragma once
// The text screen as a terminal shows it: CP437 characters as UTF-8, attributes as ANSI colours.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace virdanix::host {

// The UTF-8 form of a CP437 character as the display draws it (01h is a smiling face, not a control).
std::string_view Cp437ToUtf8(uint8_t character);

// The text screen (80 x 25 cells of character and attribute) above the cursor: rows 0 to cursorRow - 1
// in full, then the cells of the cursor row left of the cursor, if any is not blank. Each line sets
// 16-colour SGR codes as the attributes change and ends with a reset.
std::string TerminalText(std::span<const uint8_t, 4000> cells, unsigned cursorRow, unsigned cursorColumn);

}  // namespace virdanix::host
