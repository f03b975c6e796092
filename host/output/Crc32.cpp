/*
 * Computes the CRC-32 of the bytes in one call, starting fresh from 0.
 */
#include "host/output/Crc32.h"

#include <libdeflate.h>

namespace virdanix::host::output {

uint32_t Crc32(std::span<const uint8_t> bytes) { return libdeflate_crc32(0, bytes.data(), bytes.size()); }

}  // namespace virdanix::host::output
