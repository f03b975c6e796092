#pragma once
// Input quoted back in a message is cut where it grows long: a line that says what is wrong, not a
// copy of a whole argument that may be megabytes long.
#include <string>
#include <string_view>

namespace virdanix::host {

inline constexpr size_t kLongestEchoedWord = 64;

// The text with every run of characters other than white space cut to kLongestEchoedWord, marked "...".
std::string CutLongWords(std::string_view text);

}  // namespace virdanix::host
