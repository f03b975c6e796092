#include "host/live/LiveHost.h"

#include <SDL_timer.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "machine/KeyboardController.h"
#include "machine/Pc.h"
#include "machine/Time.h"
#include "machine/Vga.h"

namespace virdanix::host::live {

using machine::Vga;

LiveHost::LiveHost(const std::atomic<bool>& quitSignal)
    : quitSignal_(quitSignal), startCounter_(SDL_GetPerformanceCounter()), counterHz_(SDL_GetPerformanceFrequency()) {}

uint64_t LiveHost::WallDots() const {
  const uint64_t elapsed = SDL_GetPerformanceCounter() - startCounter_;
  return static_cast<uint64_t>(static_cast<machine::Uint128>(elapsed) * machine::kDotHz / counterHz_);
}

uint64_t LiveHost::VideoDotsNow() { return clock_.Read(WallDots()); }

void LiveHost::WaitForEvent() {
  if (std::exchange(retraceReached_, false)) keyPacing_.Retrace([this](const KeyChange& change) { Give(change); });
  TakePosted();
  const uint64_t edge = clock_.NextEdge();
  uint64_t wall = WallDots();
  if (wall < edge) {
    const auto nanoseconds = static_cast<int64_t>(static_cast<machine::Uint128>(edge - wall) * 1'000'000'000 /
                                                  machine::kDotHz);
    std::unique_lock lock(postedLock_);
    posted_.wait_for(lock, std::chrono::nanoseconds(nanoseconds),
                     [this] { return !postedKeys_.empty() || postedQuits_ > 0; });
    lock.unlock();
    TakePosted();
    wall = WallDots();
  }
  // Woken by the window's thread before the edge, the clock moves up; at a retrace, the frame is
  // complete as the program has left it for that retrace.
  const clock::PacedVideoClock::Wake woke = clock_.WakeAt(wall);
  if (woke.retrace) {
    retraceReached_ = true;
    if (woke.inTime) CompleteFrame(Vga::RetracesBy(woke.edge), false);
  }
}

// Numbered after the last, so that a frame made again (the end screen) still counts as new.
void LiveHost::CompleteFrameNow() { CompleteFrame(lastCompleted_ + 1, true); }

// A frame that looks as the last one did is not handed over: the window then presents nothing, and a
// screen that stands still costs next to nothing but the blinking.
void LiveHost::CompleteFrame(uint64_t number, bool always) {
  always = always || everyFrame_.load();
  lastCompleted_ = std::max(number, lastCompleted_ + 1);
  const Vga& vga = pc_->vga();
  making_.text = vga.IsTextMode();
  bool changed = false;
  if (making_.text) {
    if (!changes_.TextMayDiffer(vga, lastCompleted_) && !always) return;
    making_.pixels.resize(size_t{Vga::kTextPixelWidth} * Vga::kTextPixelHeight * 3);
    vga.RenderTextRgb(making_.pixels, lastCompleted_);
    changed = changes_.TextDiffers(making_.pixels);
  } else {
    making_.pixels.resize(size_t{Vga::kIndexedWidth} * Vga::kIndexedHeight);
    vga.RenderIndexed(making_.pixels);
    std::ranges::copy(vga.Dac(), making_.dac.begin());
    changed = changes_.IndexedDiffers(making_.pixels, making_.dac);
  }
  if (!changed && !always) return;
  making_.number = lastCompleted_;
  if (inspector_ != nullptr) making_.snapshot = inspector_->Take(making_.number);
  {
    const std::lock_guard lock(newestLock_);
    std::swap(making_, newest_);
  }
  if (onFrame_) onFrame_();
}

bool LiveHost::TakeNewestFrame(RetraceScreen& frame) {
  const std::lock_guard lock(newestLock_);
  if (newest_.number <= frame.number) return false;
  std::swap(frame, newest_);
  return true;
}

void LiveHost::PostKey(keys::PcKey key, bool down) {
  {
    const std::lock_guard lock(postedLock_);
    postedKeys_.push_back({key, down});
  }
  posted_.notify_one();
}

void LiveHost::PostQuit() {
  {
    const std::lock_guard lock(postedLock_);
    ++postedQuits_;
  }
  posted_.notify_one();
}

void LiveHost::TakePosted() {
  std::vector<KeyChange> keys;
  unsigned quits = 0;
  {
    const std::lock_guard lock(postedLock_);
    keys.swap(postedKeys_);
    quits = std::exchange(postedQuits_, 0u);
  }
  for (const KeyChange& change : keys) Deliver(change.key, change.down);
  if (quitSignal_.load() && !quitSignalSeen_) {
    quitSignalSeen_ = true;
    ++quits;
  }
  for (unsigned i = 0; i < quits; ++i) RequestQuit();
}

void LiveHost::Deliver(keys::PcKey key, bool down) {
  keyPacing_.Offer({key, down}, [this](const KeyChange& change) { Give(change); });
}

void LiveHost::Give(const KeyChange& change) {
  for (uint8_t byte : keys::KeyBytes(change.key, change.down)) pc_->keyboard().PushByte(byte);
}

// Ending a run takes the program's own way out: Escape, held down, which its frame loop reads. In
// the dialogue and the start-up, which are in text mode and do not look at Escape, and when the user
// asks twice, the run ends where it stands.
void LiveHost::RequestQuit() {
  const unsigned requests = ++quitRequests_;
  if (requests > 1 || pc_->vga().IsTextMode()) throw RunEndedByUser{};
  Deliver(keys::kEscape, true);
}

}  // namespace virdanix::host::live
