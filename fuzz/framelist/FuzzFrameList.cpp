// Any text as a --png-frames list: it is read, or refused with a FrameListError, and a list that was
// read answers for any frame.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/run/FrameList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace virdanix::host::run;
  try {
    const FrameList list = FrameList::Parse({reinterpret_cast<const char*>(data), size});
    for (const uint32_t frame : {0u, 1u, 2u, 999u, 1000u, 65535u, 4294967295u}) static_cast<void>(list.Contains(frame));
  } catch (const FrameListError&) {
  }
  return 0;
}
