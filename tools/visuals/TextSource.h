#pragma once
// Reading the UTF-8 text sources, with messages that point at the file and line of a fault.
#include <stdexcept>
#include <string>
#include <vector>

namespace virdanix::tools::visuals {

struct SourceLine {
  int number = 0;             // 1-based, for messages
  std::u32string text;        // decoded, without the line break and trailing carriage return
};

// Throws std::runtime_error naming the file when it cannot be read, or the line that is not UTF-8.
std::vector<SourceLine> ReadSourceLines(const std::string& path);

// "<path>:<line>: <message>", as a std::runtime_error.
std::runtime_error SourceError(const std::string& path, int line, const std::string& message);

// The code point as UTF-8, or U+XXXX for invisible ones, for messages.
std::string Describe(char32_t c);

// Removes spaces at both ends.
std::u32string Trim(const std::u32string& text);

}  // namespace virdanix::tools::visuals
