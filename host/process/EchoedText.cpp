/*
 * Prepares quoted input for messages: over-long words are truncated with an ellipsis, and control
 * bytes become hex escapes.
 */
#include "host/process/EchoedText.h"

namespace virdanix::host::process {

std::string CutLongWords(std::string_view text) {
  std::string cut;
  size_t wordLength = 0;
  for (const char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    wordLength = space ? 0 : wordLength + 1;
    if (wordLength <= kLongestEchoedWord) cut += c;
    // With the limit of 64, a 100-character word keeps 64 characters, then one "...", and counting
    // restarts after the next white space.
    if (wordLength == kLongestEchoedWord + 1) cut += "...";
  }
  return cut;
}

std::string EscapedText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string escaped;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      escaped += "\\x";
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xF];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace virdanix::host::process
