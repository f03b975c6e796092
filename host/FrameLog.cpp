#include "host/FrameLog.h"

#include <zlib.h>

#include <algorithm>

namespace virdanix::host {

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes a 32-bit length: feed large inputs in pieces.
  constexpr size_t kPiece = 1u << 30;
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    const size_t length = std::min(kPiece, bytes.size() - at);
    crc = crc32(crc, bytes.data() + at, static_cast<uInt>(length));
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace virdanix::host
