#include "host/video/PanelPicture.h"

#include <algorithm>

#include "host/video/VideoChannels.h"

namespace virdanix::host::video {
namespace {

using inspect::PanelImage;

// The encoder's time goes with the frame's area, whatever the panel shows in it: a panel a quarter of
// the picture's width keeps a video with it within 1.3 times the processor time of one without.
constexpr int kPictureWidthsPerPanel = 4;
// Lower than this, the panel's rows of text (9 pixels high here) would no longer read.
constexpr int kLegibleHeight = 480;
constexpr int kPanelHeight = inspect::kPanelRows * PanelImage::kGlyphHeight;

// The smallest whole scale of the panel at least `width` wide: made smaller from there, or shown as it is.
int SourceScale(int width) { return std::max(1, (width + PanelImage::WidthAt(1) - 1) / PanelImage::WidthAt(1)); }

// The panel's picture at that scale, with so much paper below that made `width` wide it fills `height`.
int SourceHeight(int width, int height) {
  const int scale = SourceScale(width);
  const int full = PanelImage::WidthAt(scale);
  if (full == width) return height;
  return std::max(kPanelHeight * scale, (height * full + width - 1) / width);
}

}  // namespace

int PanelPicture::WidthFor(int pictureWidth, int height) {
  const int whole = PanelImage::ShownWidth(height);
  const int legible = PanelImage::ShownWidth(std::min(height, kLegibleHeight));
  return std::min(whole, std::max(pictureWidth / kPictureWidthsPerPanel, legible)) & ~1;
}

PanelPicture::PanelPicture(machine::Pc& pc, int left, int width, int height, AVPixelFormat format)
    : inspector_(pc),
      image_(SourceScale(width), SourceHeight(width, height)),
      left_(left),
      format_(format),
      channels_(ChannelsOf(format)) {
  if (image_.Width() != width) shrink_.emplace(image_, width, height);
}

void PanelPicture::Draw(uint64_t frame, AVFrame& out) {
  inspect::LayOut(inspector_.Take(frame), layout_);
  std::span<const scaling::Rect> drawn = image_.Draw(layout_);
  if (shrink_) drawn = shrink_->Update(drawn);
  for (const scaling::Rect& rect : drawn) Put(rect, out);
}

// In 4:2:0 a chroma sample covers two columns of two rows: a rectangle is put from an even corner.
void PanelPicture::Put(const scaling::Rect& rect, AVFrame& out) {
  const int bottom = rect.y + rect.height;
  if (format_ == AV_PIX_FMT_YUV420P) {
    const int from = rect.x & ~1;
    const int to = std::min(Width(), (rect.x + rect.width + 1) & ~1);
    for (int y = rect.y & ~1; y < bottom; y += 2) PutYuvPair(y, from, to, out);
    return;
  }
  for (int y = rect.y; y < bottom; ++y) {
    uint8_t* pixel = out.data[0] + static_cast<ptrdiff_t>(y) * out.linesize[0] + 4 * (left_ + rect.x);
    for (const uint32_t* in = Row(y) + rect.x; in < Row(y) + rect.x + rect.width; ++in, pixel += 4) {
      pixel[0] = static_cast<uint8_t>(*in);
      pixel[1] = static_cast<uint8_t>(*in >> 8);
      pixel[2] = static_cast<uint8_t>(*in >> 16);
      pixel[3] = 0;
    }
  }
}

// Rows y and y + 1 from column `from` to `to` (both even); a chroma sample is the mean of its four pixels.
void PanelPicture::PutYuvPair(int y, int from, int to, AVFrame& out) {
  const auto channels = [this](uint32_t pixel) -> const std::array<float, 3>& {
    if (pixel != lastColour_) {
      const auto r = static_cast<float>(pixel >> 16 & 0xFF);
      const auto g = static_cast<float>(pixel >> 8 & 0xFF);
      const auto b = static_cast<float>(pixel & 0xFF);
      for (size_t c = 0; c < 3; ++c) lastChannels_[c] = channels_[3 * c] * r + channels_[3 * c + 1] * g + channels_[3 * c + 2] * b;
      lastColour_ = pixel;
    }
    return lastChannels_;
  };
  const uint32_t* rows[] = {Row(y), Row(std::min(y + 1, Height() - 1))};
  uint8_t* luma[] = {out.data[0] + static_cast<ptrdiff_t>(y) * out.linesize[0] + left_,
                     out.data[0] + static_cast<ptrdiff_t>(std::min(y + 1, Height() - 1)) * out.linesize[0] + left_};
  uint8_t* cb = out.data[1] + static_cast<ptrdiff_t>(y / 2) * out.linesize[1] + left_ / 2;
  uint8_t* cr = out.data[2] + static_cast<ptrdiff_t>(y / 2) * out.linesize[2] + left_ / 2;
  for (int x = from; x < to; x += 2) {
    float sumCb = 0;
    float sumCr = 0;
    for (int r = 0; r < 2; ++r) {
      for (int dx = 0; dx < 2; ++dx) {
        const std::array<float, 3>& c = channels(rows[r][x + dx]);
        luma[r][x + dx] = Rounded(c[0] + 16.0f);
        sumCb += c[1];
        sumCr += c[2];
      }
    }
    cb[x / 2] = Rounded(sumCb * 0.25f + 128.0f);
    cr[x / 2] = Rounded(sumCr * 0.25f + 128.0f);
  }
}

}  // namespace virdanix::host::video
