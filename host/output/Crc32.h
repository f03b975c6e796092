#pragma once
// The checksum of frames.tsv: the CRC-32 of zlib and PNG, libdeflate's. (The page, which has no
// libdeflate, computes the same in host/web/Crc32.)
#include <cstdint>
#include <span>

namespace virdanix::host::output {

uint32_t Crc32(std::span<const uint8_t> bytes);

}  // namespace virdanix::host::output
