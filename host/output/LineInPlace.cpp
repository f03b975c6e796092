/*
 * Remembers the last length drawn: "ab" after "abcd" yields "\rab" and two spaces.
 */
#include "host/output/LineInPlace.h"

namespace virdanix::host::output {

std::string LineInPlace::Next(const std::string& line) {
  const size_t cover = shown_ > line.size() ? shown_ - line.size() : 0;
  shown_ = line.size();
  return '\r' + line + std::string(cover, ' ');
}

std::string LineInPlace::Clear() { return Next("") + '\r'; }

}  // namespace virdanix::host::output
