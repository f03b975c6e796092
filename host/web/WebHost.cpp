#include "host/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/run/FrameLine.h"
#include "host/keys/KeysAsked.h"
#include "host/scaling/Scaling.h"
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

// A pixel as the canvas takes it: red, green, blue and opaque alpha in memory order (WebAssembly is
// little-endian).
constexpr uint32_t Rgba(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} | uint32_t{green} << 8 | uint32_t{blue} << 16 | 0xFF000000u;
}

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
  const auto frame = static_cast<uint32_t>(Vga::RetracesBy(woke.edge));
  if (woke.inTime) {
    frames_ = frame;
    Present(false);
    if (frameLines_) PageFrameLine(run::FrameLine(run::FactsOf(pc_->vga(), frame, picture_, Crc32)));
  }
  GiveKeys(frame);
  TellKeysAsked();
}

void WebHost::PresentNow() { Present(true); }

// Only a frame that looks other than the last one, or a canvas of another size, is drawn: a screen
// that stands still costs the page nothing but the blinking.
void WebHost::Present(bool always) {
  const Vga& vga = pc_->vga();
  const bool text = vga.IsTextMode();
  const int width = text ? Vga::kTextPixelWidth : Vga::kIndexedWidth;
  const int height = text ? Vga::kTextPixelHeight : Vga::kIndexedHeight;
  const scaling::Size canvas = PageCanvasSize();
  const scaling::ScalePlan plan = scaling::PlanScaling(width, height, canvas.width, canvas.height, kLargestCanvas);
  const bool moved = std::exchange(plan_, plan) != plan;
  const size_t pixels = size_t{static_cast<unsigned>(width)} * static_cast<unsigned>(height);
  bool changed = false;
  if (text) {
    if (changes_.TextMayDiffer(vga, frames_)) {
      drawn_.resize(pixels * 3);
      vga.RenderTextRgb(drawn_, frames_);
      changed = changes_.TextDiffers(drawn_);
    }
  } else {
    drawn_.resize(pixels);
    vga.RenderIndexed(drawn_);
    changed = changes_.IndexedDiffers(drawn_, vga.Dac());
  }
  if (!changed && !moved && !always) {
    PresentPanel();  // the machine it shows moves while the picture stands still
    return;
  }
  if (changed) {
    rgba_.resize(pixels);
    if (text) {
      for (size_t i = 0; i < pixels; ++i) rgba_[i] = Rgba(drawn_[i * 3], drawn_[i * 3 + 1], drawn_[i * 3 + 2]);
    } else {
      const auto& dac = vga.Dac();
      for (size_t i = 0; i < colours_.size(); ++i) {
        colours_[i] = Rgba(Vga::Dac8(dac[i * 3]), Vga::Dac8(dac[i * 3 + 1]), Vga::Dac8(dac[i * 3 + 2]));
      }
      for (size_t i = 0; i < pixels; ++i) rgba_[i] = colours_[drawn_[i]];
    }
  }
  PagePresent(static_cast<uint32_t>(frames_), rgba_.data(), width, height, plan.factorX, plan.factorY, plan.target.x,
              plan.target.y, plan.target.width, plan.target.height);
  PresentPanel();
}

// The panel's changed rectangles to the page, into a picture of it at the size the page shows it, which
// the page reads where it lies: whole glyphs where it is shown as wide as their pixels or wider, else
// made smaller here (where only what changed is made again). The snapshot is taken at every frame (it
// counts the flips and the interrupts a second); the panel is made at every other frame, 35 times a
// second (as smooth as an eye follows figures and meters, and half the work for the page and the
// browser, which composites the panel anew at each change), and only once the page has put the last
// one. Its text, for reading and for tests, once a second.
void WebHost::PresentPanel() {
  const scaling::Size shown = PageInspectorSize();
  if (shown.width <= 0 || shown.height <= 0) {
    panelShrink_.reset();
    panelImage_.reset();
    panelSize_ = {};
    return;
  }
  const inspect::Snapshot& snapshot = inspector_->Take(frames_);
  constexpr uint64_t kPanelEvery = 2;
  if ((panelImage_ && frames_ < panelFrame_ + kPanelEvery) || !PageInspectorDue()) return;
  panelFrame_ = frames_;
  const int scale = std::max(1, shown.width / inspect::PanelImage::WidthAt(1));
  if (!panelImage_ || panelImage_->Scale() != scale) {
    panelShrink_.reset();
    panelImage_.emplace(scale, inspect::kPanelRows * inspect::PanelImage::kGlyphHeight * scale);
  }
  inspect::LayOut(snapshot, panelLayout_);
  std::span<const scaling::Rect> drawn = panelImage_->Draw(panelLayout_);
  const bool smaller = shown.width < panelImage_->Width();
  const scaling::Size size = smaller ? shown : scaling::Size{panelImage_->Width(), panelImage_->Height()};
  if (size != panelSize_) {  // the page's picture of the panel is new: all of it
    panelSize_ = size;
    whole_ = {0, 0, panelImage_->Width(), panelImage_->Height()};
    drawn = std::span(&whole_, 1);
    if (smaller) {
      panelShrink_.emplace(*panelImage_, size.width, size.height);
    } else {
      panelShrink_.reset();
    }
  }
  if (panelShrink_) drawn = panelShrink_->Update(drawn);
  const int width = panelSize_.width;
  const int height = panelSize_.height;
  panelRgba_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (const scaling::Rect& rect : drawn) {
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
      const uint32_t* in = (panelShrink_ ? panelShrink_->Row(y) : panelImage_->Row(y)) + rect.x;
      uint32_t* out = panelRgba_.data() + static_cast<size_t>(y) * static_cast<size_t>(width) + rect.x;
      for (int x = 0; x < rect.width; ++x) out[x] = Rgba(in[x] >> 16 & 0xFF, in[x] >> 8 & 0xFF, in[x] & 0xFF);
    }
  }
  constexpr uint64_t kTextEvery = 70;
  panelText_.clear();
  const bool whole = drawn.size() == 1 && drawn[0].width == width && drawn[0].height == height;
  if (frames_ >= textFrame_ + kTextEvery || whole) {
    textFrame_ = frames_;
    for (int row = 0; row < inspect::kPanelTextRows; ++row) {
      for (int column = 0; column < inspect::kPanelColumns; ++column) {
        panelText_ += static_cast<char16_t>(machine::kCp437[panelLayout_.At(column, row).character]);
      }
      panelText_ += u'\n';
    }
  }
  if (drawn.empty() && panelText_.empty()) return;
  PageInspector(panelRgba_.data(), width, height, drawn, panelText_);
}

// Keys reach the PC as a retrace begins, where a key script presses them: a show played by hand
// passes through the frames of the recorded run whose script has its keys at the same frames.
void WebHost::GiveKeys(uint32_t frame) {
  const auto give = [&](const KeyChange& change) {
    for (uint8_t byte : keys::KeyBytes(change.key, change.down)) pc_->keyboard().PushByte(byte);
    PageKeyGiven(change.name.c_str(), change.down, frame);
  };
  keyPacing_.Retrace(give);
  char name[16];
  bool down = false;
  while (PageTakeKey(name, sizeof name, down)) {
    if (const auto key = keys::FindKey(name)) keyPacing_.Offer({name, *key, down}, give);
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
