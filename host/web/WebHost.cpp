#include "host/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "host/run/FrameLine.h"
#include "host/keys/KeysAsked.h"
#include "host/scaling/Scaling.h"
#include "host/web/Crc32.h"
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

WebHost::WebHost(bool frameLines) : frameLines_(frameLines), startMilliseconds_(PageClockMilliseconds()) {}

uint64_t WebHost::PageDots() const {
  const double milliseconds = std::max(0.0, PageClockMilliseconds() - startMilliseconds_);
  return static_cast<uint64_t>(milliseconds * (machine::kDotHz / 1000));
}

uint64_t WebHost::VideoDotsNow() { return clock_.Read(PageDots()); }

void WebHost::WaitForEvent() {
  const uint64_t edge = clock_.NextEdge();
  uint64_t page = PageDots();
  if (page < edge) {
    const uint64_t milliseconds = ((edge - page) * 1000 + machine::kDotHz - 1) / machine::kDotHz;
    emscripten_sleep(static_cast<unsigned>(milliseconds));
    page = PageDots();
  }
  sound_->Advance(machine::TicksFromDots(page));
  // At a retrace the frame is drawn, as the program has left it for that retrace.
  const clock::PacedVideoClock::Wake woke = clock_.WakeAt(page);
  if (!woke.retrace) return;
  const auto frame = static_cast<uint32_t>((woke.edge - Vga::RetraceStartDots(1)) / Vga::kDotsPerFrame + 1);
  if (woke.inTime) {
    frames_ = frame;
    PresentNow();
    if (frameLines_) PageFrameLine(run::FrameLine(run::FactsOf(pc_->vga(), frame, picture_, Crc32)));
  }
  TakeKeys();
  GiveKeys(frame);
  TellKeysAsked();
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
  const scaling::Size canvas = PageCanvasSize();
  const scaling::ScalePlan plan = scaling::PlanScaling(width, height, canvas.width, canvas.height, kLargestCanvas);
  PagePresent(static_cast<uint32_t>(frames_), rgba_.data(), width, height, plan.factorX, plan.factorY, plan.target.x,
              plan.target.y, plan.target.width, plan.target.height);
}

void WebHost::TakeKeys() {
  char name[16];
  bool down = false;
  while (PageTakeKey(name, sizeof name, down)) {
    if (const auto key = keys::FindKey(name)) keys_.push_back({name, *key, down});
  }
}

// Keys reach the PC as a retrace begins, where a key script presses them: a show played by hand
// passes through the frames of the recorded run whose script has its keys at the same frames.
void WebHost::GiveKeys(uint32_t frame) {
  std::vector<keys::PcKey> pressed;
  while (!keys_.empty()) {
    const KeyChange& change = keys_.front();
    // A key pressed and released at one retrace would be up again before the program looks: its
    // release, and whatever follows, waits for the next.
    if (!change.down && std::find(pressed.begin(), pressed.end(), change.key) != pressed.end()) break;
    for (uint8_t byte : keys::KeyBytes(change.key, change.down)) pc_->keyboard().PushByte(byte);
    if (change.down) pressed.push_back(change.key);
    PageKeyGiven(change.name.c_str(), change.down, frame);
    keys_.pop_front();
  }
}

void WebHost::TellKeysAsked() {
  std::string names;
  for (const std::string& name : keys::KeysAsked(pc_->vga())) names += (names.empty() ? "" : " ") + name;
  if (names != asked_) {
    asked_ = names;
    PageAsks(asked_);
  }
}

}  // namespace virdanix::host::web
