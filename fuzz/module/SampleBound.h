#pragma once
// Module files as the fuzzer hands them to the loader: the sample lengths a header declares are cut to
// the bytes the file holds after its patterns. A few header bytes can otherwise declare two megabytes
// of samples that the loader reads as silence, a thousand times slower than the file it was given; the
// loader's own limits on long samples and on the card's memory have unit tests of their own.
#include <cstdint>
#include <span>
#include <vector>

namespace virdanix::fuzz {

std::vector<uint8_t> WithSamplesBoundedByFile(std::span<const uint8_t> file);

}  // namespace virdanix::fuzz
