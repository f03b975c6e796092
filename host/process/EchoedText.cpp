#include "host/process/EchoedText.h"

namespace virdanix::host {

std::string CutLongWords(std::string_view text) {
  std::string cut;
  size_t wordLength = 0;
  for (const char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    wordLength = space ? 0 : wordLength + 1;
    if (wordLength <= kLongestEchoedWord) cut += c;
    if (wordLength == kLongestEchoedWord + 1) cut += "...";
  }
  return cut;
}

}  // namespace virdanix::host
