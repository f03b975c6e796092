/*
 * Tests LineInPlace. Its Next returns the text that makes a terminal line show new text over old,
 * and its Clear blanks the line. Shown models such a line: a carriage return goes back to column
 * 0, and any other character overwrites or appends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/output/LineInPlace.h"

namespace virdanix::host::output {
namespace {

// What a terminal shows on the line after the writes, carriage returns and all.
std::string Shown(const std::string& written) {
  std::string line;
  size_t column = 0;
  for (char c : written) {
    if (c == '\r') {
      column = 0;
      continue;
    }
    // A character overwrites what is under the cursor, or extends the line at its end.
    if (column == line.size()) line += c; else line[column] = c;
    ++column;
  }
  // Trailing spaces are dropped. A line of only spaces gives npos, and npos + 1 wraps to 0, so the
  // result is empty.
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

TEST(LineInPlace, AShorterLineLeavesNothingOfTheLongerOneBefore) {
  struct Case {
    std::vector<std::string> lines;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {{"frame 9 of 10"}, "frame 9 of 10"},
      {{"frame 99 of 100, 2 s left", "frame 100 of 100"}, "frame 100 of 100"},
      {{"long line", "ab", "abc"}, "abc"},
      {{"gone", ""}, ""},
  };
  for (const Case& c : cases) {
    LineInPlace line;
    std::string written;
    for (const std::string& text : c.lines) written += line.Next(text);
    EXPECT_EQ(Shown(written), c.shown) << c.lines.front();
  }
}

TEST(LineInPlace, ClearBlanksTheLineAndReturnsToItsStart) {
  LineInPlace line;
  std::string written = line.Next("progress 40%");
  written += line.Clear();
  EXPECT_EQ(Shown(written), "");
  // The final carriage return leaves the cursor at the line's start for the next write.
  EXPECT_EQ(written.back(), '\r');
}

}  // namespace
}  // namespace virdanix::host::output
