#include "host/web/SlicedVirtualTime.h"

#include <emscripten.h>

// Shows how far the run has come and resolves once the page has had its turn. It is called here, in
// the wait that Asyncify instruments, and not through a wrapper beside the page's other calls
// (Page.h): the optimizer inlines such a wrapper before Asyncify would look for it by name.
// clang-format off
EM_ASYNC_JS(void, virdanix_page_script_progress, (uint32_t frame, uint32_t lastFrame), {
  await virdanixPage.scriptProgress(frame >>> 0, lastFrame >>> 0);
});
// clang-format on

namespace virdanix::host::web {
namespace {

// Short enough that the page paints and answers a key or a click without a noticeable wait, long
// enough that the turns cost next to nothing of the run.
constexpr double kSliceMilliseconds = 40;

}  // namespace

SlicedVirtualTime::SlicedVirtualTime(uint32_t lastFrame) : lastFrame_(lastFrame), sliceStart_(emscripten_get_now()) {}

// The turn is taken between two waits, where the machine stands still: never inside the retrace's
// work of the run (its frame lines and keys), which happens within the wait.
void SlicedVirtualTime::WaitForEvent() {
  VirtualTimeHost::WaitForEvent();
  if (Frames() == framesSeen_) return;
  framesSeen_ = Frames();
  if (emscripten_get_now() - sliceStart_ < kSliceMilliseconds) return;
  virdanix_page_script_progress(static_cast<uint32_t>(framesSeen_), lastFrame_);
  sliceStart_ = emscripten_get_now();
}

}  // namespace virdanix::host::web
