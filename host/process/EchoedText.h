#pragma once
// Input quoted back in a message is cut where it grows long and shown without its control bytes: a
// line that says what is wrong, not a copy of a whole argument that may be megabytes long or a
// terminal's escape sequences.
#include <string>
#include <string_view>

namespace virdanix::host::process {

inline constexpr size_t kLongestEchoedWord = 64;

// The text with every run of characters other than white space cut to kLongestEchoedWord, marked "...".
std::string CutLongWords(std::string_view text);

// A name or a line of a file as a message quotes it: its control bytes (ESC, NUL, line breaks, DEL)
// written as \xHH, so that it can neither move the terminal's cursor nor split the message.
std::string EscapedText(std::string_view text);

}  // namespace virdanix::host::process
