#pragma once
// The character set of the PC's text display (code page 437) against Unicode.
#include <cstdint>
#include <optional>

namespace virdanix::tools {

// The code page 437 byte that shows the character, if there is one. Code 0 is never returned.
std::optional<uint8_t> Cp437FromUnicode(char32_t c);
// What the display shows for the byte; 00h shows as a space.
char32_t UnicodeFromCp437(uint8_t code);

}  // namespace virdanix::tools
