#pragma once
// The one file buffer of the show: the picture loader reads its lines into the first 320 bytes, then
// the end screen is read into it and stays there until exit. Zero at load.
#include <array>
#include <cstddef>
#include <cstdint>

namespace virdanix::effects {

inline constexpr size_t kFileBufferSize = 2880;
using FileBufferBytes = std::array<uint8_t, kFileBufferSize>;

}  // namespace virdanix::effects
