#pragma once
// Virtual time for the page's scripted run, which gives the page its turn every few tens of
// milliseconds: a long key script runs in slices between which the page paints how far it has come
// and answers its visitor, instead of a tab that stands frozen until the last frame. The slices
// change nothing the run does, only when the page sees it.
#include <cstdint>

#include "machine/VirtualTimeHost.h"

namespace virdanix::host::web {

class SlicedVirtualTime final : public machine::VirtualTimeHost {
 public:
  // `lastFrame`: the frame the run stops at if its program has not ended, for the progress shown.
  explicit SlicedVirtualTime(uint32_t lastFrame);

  void WaitForEvent() override;

 private:
  const uint32_t lastFrame_;
  uint64_t framesSeen_ = 0;
  double sliceStart_;  // the page's time in milliseconds
};

}  // namespace virdanix::host::web
