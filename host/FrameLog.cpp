#include "host/FrameLog.h"

#include <libdeflate.h>

#include <cstdio>

namespace virdanix::host {

uint32_t Crc32(std::span<const uint8_t> bytes) { return libdeflate_crc32(0, bytes.data(), bytes.size()); }

std::string FrameLine(const FrameFacts& facts) {
  char line[64];
  const int length = std::snprintf(line, sizeof line, "%u\t%s\t%04x\t%08x\t%08x\n", facts.frame,
                                   facts.textMode ? "text" : "planar", unsigned{facts.startAddress},
                                   facts.pictureCrc, facts.dacCrc);
  return std::string(line, static_cast<size_t>(length));
}

}  // namespace virdanix::host
