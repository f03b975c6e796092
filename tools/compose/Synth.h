#pragma once
// Turns an instrument definition into the signed 8-bit sample the module stores.
#include <cstdint>
#include <vector>

#include "tools/compose/Instruments.h"

namespace virdanix::tools::compose {

struct SampleData {
  std::vector<int8_t> bytes;  // even length, at most 65534
  uint32_t loopStart = 0;     // bytes, even
  uint32_t loopLength = 0;    // bytes, even; 0 plays once
};

// Reads the kind's settings from params (which the caller then checks for unknown keys).
SampleData Synthesise(Params& params);

}  // namespace virdanix::tools::compose
