#include "host/web/WebSound.h"

#include <mutex>

#include "host/web/Page.h"
#include "machine/GusCard.h"
#include "machine/Pc.h"

namespace virdanix::host::web {

WebSound::WebSound(machine::Pc& pc) : pc_(pc) { pc_.timeline().SetSink(this); }

WebSound::~WebSound() { pc_.timeline().SetSink(nullptr); }

void WebSound::Advance(machine::Ticks pageTicks) {
  machine::Timeline& timeline = pc_.timeline();
  // Until the program has set the card running, its rate is not yet the one it will play at.
  const machine::GusCard& card = pc_.gus();
  double ahead = card.Running() ? PageSoundAhead(card.OutputRate()) : -1;
  if (ahead < 0) {
    const int64_t target = static_cast<int64_t>(pageTicks) - pageAhead_;
    if (target > static_cast<int64_t>(timeline.Now())) timeline.AdvanceTo(static_cast<machine::Ticks>(target));
    // The card mixes lazily: take what the held card owes now, so that it is dropped here rather
    // than played at the head of the first chunk.
    const std::lock_guard lock(pc_.cpuLock());
    timeline.RenderDue();
  }
  // The page's sound can stop running within this loop (a new context for a changed rate may start
  // suspended): then the page's clock takes over at the next wait.
  for (; ahead >= 0 && ahead < kLeadSeconds; ahead = PageSoundAhead(card.OutputRate())) {
    const double rate = card.OutputRate();
    samples_.clear();
    collecting_ = true;
    timeline.AdvanceSamples(kChunkSamples);
    collecting_ = false;
    PagePlay(samples_.data(), samples_.size() / 2, rate);
  }
  pageAhead_ = static_cast<int64_t>(pageTicks) - static_cast<int64_t>(timeline.Now());
}

void WebSound::PutSamples(const machine::StereoSample* samples, size_t count) {
  if (!collecting_) return;
  for (size_t i = 0; i < count; ++i) {
    samples_.push_back(samples[i].left);
    samples_.push_back(samples[i].right);
  }
}

}  // namespace virdanix::host::web
