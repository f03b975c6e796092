// Any bytes as the instrument definitions: read, or refused with a ComposeError that names the line.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/common/ScratchFolder.h"
#include "tools/compose/Instruments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace virdanix;
  const std::filesystem::path path = fuzz::PutScratchFile("instruments.txt", std::span(data, size));
  try {
    tools::compose::ReadInstruments(path);
  } catch (const tools::compose::ComposeError&) {
  }
  return 0;
}
