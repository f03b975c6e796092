#include "host/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "host/setup/FrameLine.h"
#include "host/setup/KeysAsked.h"
#include "host/setup/Scaling.h"
#include "machine/Cp437.h"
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
  const PacedVideoClock::Wake woke = clock_.WakeAt(page);
  if (!woke.retrace) return;
  const auto frame = static_cast<uint32_t>((woke.edge - Vga::RetraceStartDots(1)) / Vga::kDotsPerFrame + 1);
  if (woke.inTime) {
    frames_ = frame;
    PresentNow();
    if (frameLines_) PageFrameLine(FrameLine(FactsOf(pc_->vga(), frame, picture_, Crc32)));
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
  const CanvasSize canvas = PageCanvasSize();
  const ScalePlan plan = PlanScaling(width, height, canvas.width, canvas.height, kLargestCanvas);
  PagePresent(static_cast<uint32_t>(frames_), rgba_.data(), width, height, plan.factorX, plan.factorY, plan.target.x,
              plan.target.y, plan.target.width, plan.target.height);
  PresentPanel();
}

// The panel's changed rows to the page at every frame; its text, for reading and for tests, a few
// times a second (the page lays text out at a cost a canvas does not have).
void WebHost::PresentPanel() {
  const inspect::Snapshot& snapshot = inspector_->Take(frames_);
  const int scale = PageInspectorScale();
  if (scale <= 0) {
    panelImage_.reset();
    return;
  }
  if (!panelImage_ || panelImage_->Scale() != scale) {
    panelImage_.emplace(scale, inspect::kPanelRows * inspect::PanelImage::kGlyphHeight * scale);
  }
  inspect::LayOut(snapshot, panelLayout_);
  const inspect::RowSpan drawn = panelImage_->Draw(panelLayout_);
  constexpr uint64_t kTextEvery = 18;
  panelText_.clear();
  if (frames_ % kTextEvery == 0 || drawn.count == panelImage_->Height()) {
    for (int row = 0; row < inspect::kPanelTextRows; ++row) {
      for (int column = 0; column < inspect::kPanelColumns; ++column) {
        panelText_ += static_cast<char16_t>(machine::kCp437[panelLayout_.At(column, row).character]);
      }
      panelText_ += u'\n';
    }
  }
  if (drawn.count == 0 && panelText_.empty()) return;
  const int width = panelImage_->Width();
  panelRgba_.resize(static_cast<size_t>(width) * static_cast<size_t>(drawn.count) * 4);
  for (int y = 0; y < drawn.count; ++y) {
    const uint32_t* in = panelImage_->Row(drawn.first + y);
    uint8_t* out = panelRgba_.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x, out += 4) {
      out[0] = static_cast<uint8_t>(in[x] >> 16);
      out[1] = static_cast<uint8_t>(in[x] >> 8);
      out[2] = static_cast<uint8_t>(in[x]);
      out[3] = 0xFF;
    }
  }
  PageInspector(panelRgba_.data(), width, panelImage_->Height(), drawn.first, drawn.count, panelText_);
}

void WebHost::TakeKeys() {
  char name[16];
  bool down = false;
  while (PageTakeKey(name, sizeof name, down)) {
    if (const auto key = FindKey(name)) keys_.push_back({name, *key, down});
  }
}

// Keys reach the PC as a retrace begins, where a key script presses them: a show played by hand
// passes through the frames of the recorded run whose script has its keys at the same frames.
void WebHost::GiveKeys(uint32_t frame) {
  std::vector<PcKey> pressed;
  while (!keys_.empty()) {
    const KeyChange& change = keys_.front();
    // A key pressed and released at one retrace would be up again before the program looks: its
    // release, and whatever follows, waits for the next.
    if (!change.down && std::find(pressed.begin(), pressed.end(), change.key) != pressed.end()) break;
    for (uint8_t byte : KeyBytes(change.key, change.down)) pc_->keyboard().PushByte(byte);
    if (change.down) pressed.push_back(change.key);
    PageKeyGiven(change.name.c_str(), change.down, frame);
    keys_.pop_front();
  }
}

void WebHost::TellKeysAsked() {
  std::string keys;
  for (const std::string& name : KeysAsked(pc_->vga())) keys += (keys.empty() ? "" : " ") + name;
  if (keys != asked_) {
    asked_ = keys;
    PageAsks(asked_);
  }
}

}  // namespace virdanix::host::web
