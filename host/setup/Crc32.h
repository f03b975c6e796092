#pragma once
// The checksum of frames.tsv and of the page's sound: the CRC-32 of zlib and PNG. Natively it is
// libdeflate's (host/output/Crc32.cpp); the page, which has no libdeflate, computes it itself
// (host/web/Crc32.cpp).
#include <cstdint>
#include <span>

namespace virdanix::host {

uint32_t Crc32(std::span<const uint8_t> bytes);

}  // namespace virdanix::host
