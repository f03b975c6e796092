#include "host/video/PictureScaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstring>
#include <stdexcept>

#include "host/output/PngWriter.h"
#include "host/setup/Scaling.h"
#include "machine/Vga.h"

namespace virdanix::host::video {

namespace {
// The enlarged picture is only memory here, not a texture; this bounds it as the window's is bounded.
constexpr int kLargestEnlargement = 16384;
}  // namespace

using machine::Vga;

PictureScaler::PictureScaler(int width, int height, AVPixelFormat format)
    : width_(width), height_(height), format_(format) {
  text_ = MakeStage(Vga::kTextPixelWidth, Vga::kTextPixelHeight);
  planar_ = MakeStage(Vga::kIndexedWidth, Vga::kIndexedHeight);
  if (text_.smooth == nullptr || planar_.smooth == nullptr) {
    sws_freeContext(text_.smooth);
    sws_freeContext(planar_.smooth);
    throw std::runtime_error("cannot scale pictures to the video's size");
  }
}

PictureScaler::~PictureScaler() {
  sws_freeContext(text_.smooth);
  sws_freeContext(planar_.smooth);
}

PictureScaler::Stage PictureScaler::MakeStage(int sourceWidth, int sourceHeight) const {
  const ScalePlan plan = PlanScaling(sourceWidth, sourceHeight, width_, height_, kLargestEnlargement);
  Stage stage;
  stage.factorX = plan.factorX;
  stage.factorY = plan.factorY;
  stage.smooth = sws_getContext(sourceWidth * plan.factorX, sourceHeight * plan.factorY, AV_PIX_FMT_RGB24, width_,
                                height_, format_, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
  if (stage.smooth != nullptr) {
    // The screen's colours are full-range RGB; a player reads HD pictures as BT.709.
    const int* const bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(stage.smooth, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  }
  return stage;
}

void PictureScaler::Enlarge(const Stage& stage, int sourceWidth, int sourceHeight) {
  const size_t rowBytes = size_t{3} * sourceWidth * stage.factorX;
  enlarged_.resize(rowBytes * sourceHeight * stage.factorY);
  for (int y = 0; y < sourceHeight; ++y) {
    uint8_t* first = enlarged_.data() + rowBytes * y * stage.factorY;
    const uint8_t* source = screen_.data() + size_t{3} * sourceWidth * y;
    uint8_t* out = first;
    for (int x = 0; x < sourceWidth; ++x, source += 3) {
      for (int copy = 0; copy < stage.factorX; ++copy, out += 3) std::memcpy(out, source, 3);
    }
    for (int copy = 1; copy < stage.factorY; ++copy) std::memcpy(first + rowBytes * copy, first, rowBytes);
  }
}

void PictureScaler::Scale(const Vga& vga, uint64_t frame, AVFrame& out) {
  int width = 0, height = 0;
  const Stage* stage = nullptr;
  if (vga.IsTextMode()) {
    width = Vga::kTextPixelWidth;
    height = Vga::kTextPixelHeight;
    screen_.resize(size_t{3} * width * height);
    vga.RenderTextRgb(screen_, frame);
    stage = &text_;
  } else {
    width = Vga::kIndexedWidth;
    height = Vga::kIndexedHeight;
    indices_.resize(size_t{1} * width * height);
    vga.RenderIndexed(indices_);
    const Rgb8Palette palette = WidenDac(vga.Dac());
    screen_.resize(size_t{3} * width * height);
    for (size_t i = 0; i < indices_.size(); ++i) std::memcpy(&screen_[3 * i], &palette[3 * size_t{indices_[i]}], 3);
    stage = &planar_;
  }
  Enlarge(*stage, width, height);
  const uint8_t* const source[] = {enlarged_.data()};
  const int sourceStride[] = {3 * width * stage->factorX};
  sws_scale(stage->smooth, source, sourceStride, 0, height * stage->factorY, out.data, out.linesize);
}

}  // namespace virdanix::host::video
