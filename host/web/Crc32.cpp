#include "host/web/Crc32.h"

#include <array>

#include "host/FrameLog.h"

namespace virdanix::host {
namespace web {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

uint32_t Crc32Update(uint32_t crc, std::span<const uint8_t> bytes) {
  uint32_t c = ~crc;
  for (uint8_t byte : bytes) c = kTable[(c ^ byte) & 0xFFu] ^ (c >> 8);
  return ~c;
}

}  // namespace web

uint32_t Crc32(std::span<const uint8_t> bytes) { return web::Crc32Update(0, bytes); }

}  // namespace virdanix::host
