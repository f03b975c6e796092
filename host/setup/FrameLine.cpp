#include <cstdio>

#include "host/setup/FrameLine.h"

namespace virdanix::host {

// Apart from the CRC, so that a build without zlib (the web page) writes the same lines.
std::string FrameLine(const FrameFacts& facts) {
  char line[64];
  const int length = std::snprintf(line, sizeof line, "%u\t%s\t%04x\t%08x\t%08x\n", facts.frame,
                                   facts.textMode ? "text" : "planar", unsigned{facts.startAddress},
                                   facts.pictureCrc, facts.dacCrc);
  return std::string(line, static_cast<size_t>(length));
}

}  // namespace virdanix::host
