#include "host/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/setup/Scaling.h"
#include "host/web/Page.h"
#include "machine/KeyboardController.h"
#include "machine/Pc.h"
#include "machine/Time.h"
#include "machine/Vga.h"

namespace virdanix::host::web {

using machine::Vga;

namespace {
// The enlarged picture is a canvas of its own; browsers take canvases of at least this on a side.
constexpr int kLargestCanvas = 8192;
}  // namespace

WebHost::WebHost() : startMilliseconds_(emscripten_get_now()) {}

uint64_t WebHost::PageDots() const {
  const double milliseconds = std::max(0.0, emscripten_get_now() - startMilliseconds_);
  return static_cast<uint64_t>(milliseconds * (machine::kDotHz / 1000));
}

// The clock follows the page's clock but steps over no retrace edge: a poll that comes late still
// sees the edge it was waiting for, so a slow pass costs time, never a frame.
uint64_t WebHost::VideoDotsNow() {
  if (edgeUnseen_) {
    edgeUnseen_ = false;
    return dots_;
  }
  const uint64_t page = PageDots();
  if (page > dots_) dots_ = std::min(page, Vga::NextEdgeAfter(dots_));
  return dots_;
}

void WebHost::WaitForEvent() {
  pressedThisWait_.clear();
  for (const KeyChange& change : std::exchange(held_, {})) Deliver(change.key, change.down);
  TakeKeys();
  // The wake-up time comes from the dot clock, so late timers do not add up to drift.
  const uint64_t edge = Vga::NextEdgeAfter(dots_);
  uint64_t page = PageDots();
  if (page < edge) {
    const uint64_t milliseconds = ((edge - page) * 1000 + machine::kDotHz - 1) / machine::kDotHz;
    emscripten_sleep(static_cast<unsigned>(milliseconds));
    TakeKeys();
    page = PageDots();
  }
  sound_->Advance(machine::TicksFromDots(page));
  if (page < edge) {
    dots_ = std::max(dots_, page);
    return;
  }
  // The clock stands at the edge until the next poll has seen it. If the edge begins a retrace, the
  // frame is drawn now, as the program has left it for that retrace; a clock more than a frame
  // behind (a page in the background) catches up without drawing.
  dots_ = edge;
  edgeUnseen_ = true;
  if (Vga::InRetrace(edge) && page < edge + Vga::kDotsPerFrame) {
    frames_ = (edge - Vga::RetraceStartDots(1)) / Vga::kDotsPerFrame + 1;
    PresentNow();
  }
}

void WebHost::PresentNow() {
  const Vga& vga = pc_->vga();
  int width = 0;
  int height = 0;
  if (vga.IsTextMode()) {
    width = Vga::kTextPixelWidth;
    height = Vga::kTextPixelHeight;
    const size_t pixels = size_t{Vga::kTextPixelWidth} * Vga::kTextPixelHeight;
    indexed_.resize(pixels * 3);
    vga.RenderTextRgb(indexed_, frames_);
    rgba_.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
      std::copy_n(&indexed_[i * 3], 3, &rgba_[i * 4]);
      rgba_[i * 4 + 3] = 0xFF;
    }
  } else {
    width = Vga::kIndexedWidth;
    height = Vga::kIndexedHeight;
    const size_t pixels = size_t{Vga::kIndexedWidth} * Vga::kIndexedHeight;
    indexed_.resize(pixels);
    vga.RenderIndexed(indexed_);
    const auto& dac = vga.Dac();
    rgba_.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
      for (size_t c = 0; c < 3; ++c) {
        const uint8_t v = dac[indexed_[i] * 3 + c];
        rgba_[i * 4 + c] = static_cast<uint8_t>(v << 2 | v >> 4);  // 6-bit DAC to 8 bits
      }
      rgba_[i * 4 + 3] = 0xFF;
    }
  }
  const CanvasSize canvas = PageCanvasSize();
  const ScalePlan plan = PlanScaling(width, height, canvas.width, canvas.height, kLargestCanvas);
  PagePresent(rgba_.data(), width, height, plan.factorX, plan.factorY, plan.target.x, plan.target.y,
              plan.target.width, plan.target.height);
}

void WebHost::TakeKeys() {
  char name[16];
  bool down = false;
  while (PageTakeKey(name, sizeof name, down)) {
    if (const auto key = FindKey(name)) Deliver(*key, down);
  }
}

void WebHost::Deliver(PcKey key, bool down) {
  if (!held_.empty() || (!down && std::find(pressedThisWait_.begin(), pressedThisWait_.end(), key) != pressedThisWait_.end())) {
    held_.push_back({key, down});
    return;
  }
  for (uint8_t byte : KeyBytes(key, down)) pc_->keyboard().PushByte(byte);
  if (down) pressedThisWait_.push_back(key);
}

}  // namespace virdanix::host::web
