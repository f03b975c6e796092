#include "host/video/PictureScaler.h"

#include <algorithm>
#include <stdexcept>

#include "host/output/PngWriter.h"
#include "host/scaling/Scaling.h"
#include "machine/Vga.h"

namespace virdanix::host::video {
namespace {

// The enlarged picture is never made here; this bounds the enlargement as the window's is bounded.
constexpr int kLargestEnlargement = 16384;
// Vga::RenderTextRgb draws with the sixteen colours of the attribute palette.
constexpr size_t kTextColours = 16;

}  // namespace

using machine::Vga;

PictureScaler::PictureScaler(int width, int height, AVPixelFormat format)
    : width_(width), height_(height), format_(format) {}

void PictureScaler::Scale(const Vga& vga, uint64_t frame, AVFrame& out) {
  if (vga.IsTextMode()) {
    IndexText(vga, frame);
    Draw(text_, planar_, Vga::kTextPixelWidth, Vga::kTextPixelHeight, out);
  } else {
    IndexPlanar(vga);
    Draw(planar_, text_, Vga::kIndexedWidth, Vga::kIndexedHeight, out);
  }
}

// The text screen's colours keep their indices from one picture to the next; the palette starts anew
// (and the screen is drawn anew) only when a fade has filled it with colours gone by.
void PictureScaler::IndexText(const Vga& vga, uint64_t frame) {
  const size_t pixels = size_t{Vga::kTextPixelWidth} * Vga::kTextPixelHeight;
  rgb_.resize(3 * pixels);
  indices_.resize(pixels);
  vga.RenderTextRgb(rgb_, frame);
  if (textColours_ > colours_.size() - kTextColours) textColours_ = 0;
  uint32_t last = 0xFFFFFFFF;
  uint8_t lastIndex = 0;
  for (size_t i = 0; i < pixels; ++i) {
    const uint32_t colour = uint32_t{rgb_[3 * i]} << 16 | uint32_t{rgb_[3 * i + 1]} << 8 | rgb_[3 * i + 2];
    if (colour != last) {
      uint32_t* const known = colours_.data() + textColours_;
      uint32_t* found = std::find(colours_.data(), known, colour);
      if (found == known) {
        if (textColours_ == colours_.size()) throw std::logic_error("the text screen shows more than 16 colours");
        found = colours_.data() + textColours_++;
        *found = colour;
      }
      last = colour;
      lastIndex = static_cast<uint8_t>(found - colours_.data());
    }
    indices_[i] = lastIndex;
  }
}

void PictureScaler::IndexPlanar(const Vga& vga) {
  indices_.resize(size_t{Vga::kIndexedWidth} * Vga::kIndexedHeight);
  vga.RenderIndexed(indices_);
  const output::Rgb8Palette palette = output::WidenDac(vga.Dac());
  for (size_t i = 0; i < colours_.size(); ++i) {
    colours_[i] = uint32_t{palette[3 * i]} << 16 | uint32_t{palette[3 * i + 1]} << 8 | palette[3 * i + 2];
  }
  textColours_ = 0;
}

void PictureScaler::Draw(std::optional<SmoothPicture>& screen, std::optional<SmoothPicture>& other, int sourceWidth,
                         int sourceHeight, AVFrame& out) {
  other.reset();
  if (!screen) {
    const scaling::ScalePlan plan =
        scaling::PlanScaling(sourceWidth, sourceHeight, width_, height_, kLargestEnlargement);
    // The whole frame: a video's size is 4:3 and has no bars.
    screen.emplace(sourceWidth, sourceHeight, plan.factorX, plan.factorY, width_, height_, format_);
  }
  screen->Draw(indices_, colours_, out);
}

}  // namespace virdanix::host::video
