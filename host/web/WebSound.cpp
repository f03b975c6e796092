#include "host/web/WebSound.h"

#include "host/web/Page.h"
#include "machine/GusCard.h"
#include "machine/Pc.h"

namespace virdanix::host::web {

WebSound::WebSound(machine::Pc& pc) : pc_(pc) { pc_.timeline().SetSink(this); }

WebSound::~WebSound() { pc_.timeline().SetSink(nullptr); }

void WebSound::Advance(machine::Ticks pageTicks) {
  machine::Timeline& timeline = pc_.timeline();
  const double ahead = PageSoundAhead();
  if (ahead < 0) {
    const int64_t target = static_cast<int64_t>(pageTicks) - pageAhead_;
    if (target > static_cast<int64_t>(timeline.Now())) timeline.AdvanceTo(static_cast<machine::Ticks>(target));
  } else {
    while (PageSoundAhead() < kLeadSeconds) {
      const double rate = pc_.gus().OutputRate();
      frames_.clear();
      collecting_ = true;
      timeline.AdvanceFrames(kChunkFrames);
      collecting_ = false;
      PagePlay(frames_.data(), frames_.size() / 2, rate);
    }
  }
  pageAhead_ = static_cast<int64_t>(pageTicks) - static_cast<int64_t>(timeline.Now());
}

void WebSound::PutFrames(const machine::StereoFrame* frames, size_t count) {
  if (!collecting_) return;
  for (size_t i = 0; i < count; ++i) {
    frames_.push_back(frames[i].left);
    frames_.push_back(frames[i].right);
  }
}

}  // namespace virdanix::host::web
