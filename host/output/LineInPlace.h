#pragma once
// A status line rewritten in place on a terminal, as every program here redraws its progress.
#include <cstddef>
#include <string>

namespace virdanix::host::output {

// Each time a carriage return, the line, and spaces over what is left of the one before: every
// terminal takes that, a dumb one too, where an erase code would show as text.
class LineInPlace {
 public:
  std::string Next(const std::string& line);
  // Blanks the line and leaves the cursor at its start, for whatever is written next.
  std::string Clear();

 private:
  size_t shown_ = 0;
};

}  // namespace virdanix::host::output
