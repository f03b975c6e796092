// Any text as a key script: it is read into events in time order, or refused with a KeyScriptError.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/keys/KeyScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace virdanix::host::keys;
  try {
    const std::vector<KeyEvent> events = ParseKeyScript({reinterpret_cast<const char*>(data), size});
    for (size_t k = 1; k < events.size(); ++k) {
      if (events[k].frame < events[k - 1].frame) std::abort();
    }
  } catch (const KeyScriptError&) {
  }
  return 0;
}
