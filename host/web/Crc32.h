#pragma once
// CRC-32 as zlib computes it (reflected, polynomial EDB88320h). The web build has no zlib: Emscripten
// offers it only as a port fetched at build time.
#include <cstdint>
#include <span>

namespace virdanix::host::web {

// The CRC of what `crc` covered followed by `bytes`; start from 0.
uint32_t Crc32Update(uint32_t crc, std::span<const uint8_t> bytes);

// The CRC of `bytes` alone, as the native recorded run's frames.tsv has it.
uint32_t Crc32(std::span<const uint8_t> bytes);

}  // namespace virdanix::host::web
