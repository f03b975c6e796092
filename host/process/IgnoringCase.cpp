#include "host/process/IgnoringCase.h"

#include <algorithm>

namespace virdanix::host::process {
namespace {

// Only ASCII letters change: a byte over 127 (part of a UTF-8 character) is compared as it is, as the
// C locale's tolower would, without passing it a negative char.
bool SameLetter(char a, char b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(a) == lower(b);
}

}  // namespace

bool SameIgnoringCase(std::string_view a, std::string_view b) { return std::ranges::equal(a, b, SameLetter); }

bool ContainsIgnoringCase(std::string_view text, std::string_view word) {
  return std::search(text.begin(), text.end(), word.begin(), word.end(), SameLetter) != text.end() || word.empty();
}

}  // namespace virdanix::host::process
