#pragma once
// Text sources written in Unicode, turned into the PC's character set.
#include <cstdint>
#include <optional>

namespace virdanix::tools::visuals {

// The code page 437 byte that shows the character, if there is one. Code 0 is never returned.
std::optional<uint8_t> Cp437FromUnicode(char32_t c);

}  // namespace virdanix::tools::visuals
