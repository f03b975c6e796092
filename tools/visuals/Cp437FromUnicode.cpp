#include "Cp437FromUnicode.h"

#include "machine/Cp437.h"

namespace virdanix::tools::visuals {

std::optional<uint8_t> Cp437FromUnicode(char32_t c) {
  for (unsigned code = 1; code < 256; ++code) {
    if (machine::kCp437[code] == c) return static_cast<uint8_t>(code);
  }
  return std::nullopt;
}

}  // namespace virdanix::tools::visuals
