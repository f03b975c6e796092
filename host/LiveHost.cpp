#include "host/LiveHost.h"

#include <algorithm>
#include <utility>

#include "host/KeyMap.h"
#include "machine/KeyboardController.h"
#include "machine/Pc.h"
#include "machine/Time.h"
#include "machine/Vga.h"

namespace virdanix::host {

using machine::Vga;

namespace {

constexpr PcKey kEscape{0x01, false};

}  // namespace

LiveHost::LiveHost(Window& window, const std::atomic<bool>& quitSignal)
    : window_(window),
      quitSignal_(quitSignal),
      startCounter_(SDL_GetPerformanceCounter()),
      counterHz_(SDL_GetPerformanceFrequency()) {}

uint64_t LiveHost::WallDots() const {
  const uint64_t elapsed = SDL_GetPerformanceCounter() - startCounter_;
  return static_cast<uint64_t>(static_cast<machine::Uint128>(elapsed) * machine::kDotHz / counterHz_);
}

// The clock follows the wall clock but steps over no retrace edge: a poll that comes late still sees
// the edge it was waiting for (one poll per edge), so a slow pass costs time, never a frame.
uint64_t LiveHost::VideoDotsNow() {
  if (edgeUnseen_) {
    edgeUnseen_ = false;
    return dots_;
  }
  const uint64_t wall = WallDots();
  if (wall > dots_) dots_ = std::min(wall, Vga::NextEdgeAfter(dots_));
  return dots_;
}

void LiveHost::WaitForEvent() {
  pressedThisWait_.clear();
  for (const KeyChange& change : std::exchange(held_, {})) Deliver(change.key, change.down);
  PumpEvents();
  // The wake-up time comes from the dot clock, so sleeps that overrun do not add up to drift.
  const uint64_t edge = Vga::NextEdgeAfter(dots_);
  uint64_t wall = WallDots();
  if (wall < edge) {
    const uint64_t milliseconds = ((edge - wall) * 1000 + machine::kDotHz - 1) / machine::kDotHz;
    SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds));
    PumpEvents();
    wall = WallDots();
  }
  if (wall < edge) {  // woken by a host event before the edge
    dots_ = std::max(dots_, wall);
    return;
  }
  // The clock stands at the edge until the next poll has seen it. If the edge begins a retrace, the
  // frame is shown now, as the program has left it for that retrace; a clock more than a frame
  // behind catches up without showing.
  dots_ = edge;
  edgeUnseen_ = true;
  if (Vga::InRetrace(edge) && wall < edge + Vga::kDotsPerFrame) {
    frames_ = (edge - Vga::RetraceStartDots(1)) / Vga::kDotsPerFrame + 1;
    PresentNow();
  }
}

void LiveHost::PresentNow() {
  const Vga& vga = pc_->vga();
  if (vga.IsTextMode()) {
    picture_.resize(size_t{Vga::kTextPixelWidth} * Vga::kTextPixelHeight * 3);
    vga.RenderTextRgb(picture_, frames_);
    window_.ShowRgb(picture_);
  } else {
    picture_.resize(size_t{Vga::kIndexedWidth} * Vga::kIndexedHeight);
    vga.RenderIndexed(picture_);
    window_.ShowIndexed(picture_, vga.Dac());
  }
}

void LiveHost::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        HandleKey(event.key);
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) RequestQuit();
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED) {
          window_.Redraw();
        }
        break;
      case SDL_QUIT:
        RequestQuit();
        break;
      default:
        break;
    }
  }
  if (quitSignal_.load() && !quitSignalSeen_) {
    quitSignalSeen_ = true;
    RequestQuit();
  }
}

void LiveHost::HandleKey(const SDL_KeyboardEvent& key) {
  const bool down = key.type == SDL_KEYDOWN;
  const bool altEnter = key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0;
  if (key.keysym.sym == SDLK_F11 || altEnter) {
    if (down && key.repeat == 0) window_.ToggleFullscreen();
    return;
  }
  if (IsScreenshotKey(key)) {
    if (down && key.repeat == 0 && screenshots_ != nullptr) screenshots_->Take(pc_->vga(), frames_);
    return;
  }
  if (const auto pcKey = PcKeyOf(key.keysym.sym, key.keysym.scancode)) Deliver(*pcKey, down);
}

void LiveHost::Deliver(PcKey key, bool down) {
  if (!held_.empty() || (!down && std::ranges::find(pressedThisWait_, key) != pressedThisWait_.end())) {
    held_.push_back({key, down});
    return;
  }
  for (uint8_t byte : KeyBytes(key, down)) pc_->keyboard().PushByte(byte);
  if (down) pressedThisWait_.push_back(key);
}

// Ending a run takes the program's own way out: Escape, held down, which its frame loop reads. In
// the dialogue and the start-up, which are in text mode and do not look at Escape, and when the user
// asks twice, the run ends where it stands.
void LiveHost::RequestQuit() {
  ++quitRequests_;
  if (quitRequests_ > 1 || pc_->vga().IsTextMode()) throw RunEndedByUser{};
  Deliver(kEscape, true);
}

void LiveHost::HoldLastFrame(uint32_t milliseconds) {
  const uint64_t deadline = SDL_GetTicks64() + milliseconds;
  SDL_Event event;
  for (uint64_t now = SDL_GetTicks64(); now < deadline; now = SDL_GetTicks64()) {
    if (SDL_WaitEventTimeout(&event, static_cast<int>(deadline - now)) == 0) continue;
    if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      return;
    }
    if (event.type == SDL_WINDOWEVENT) window_.Redraw();
  }
}

}  // namespace virdanix::host
