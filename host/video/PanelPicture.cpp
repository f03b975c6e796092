#include "host/video/PanelPicture.h"

#include <algorithm>

#include "host/video/VideoChannels.h"

namespace virdanix::host::video {

PanelPicture::PanelPicture(machine::Pc& pc, int left, int height, AVPixelFormat format)
    : inspector_(pc),
      image_(inspect::PanelImage::ScaleFor(height), height),
      left_(left),
      format_(format),
      channels_(ChannelsOf(format)) {}

void PanelPicture::Draw(uint64_t frame, AVFrame& out) {
  inspect::LayOut(inspector_.Take(frame), layout_);
  const inspect::RowSpan drawn = image_.Draw(layout_);
  // The first picture has all of it, the paper below the panel too.
  if (!drawn_) {
    PutRows(0, image_.Height(), out);
    drawn_ = true;
  } else if (drawn.count > 0) {
    PutRows(drawn.first, drawn.count, out);
  }
}

// Whole pairs of rows, as 4:2:0 chroma covers two; a chroma sample is the mean of its four pixels.
void PanelPicture::PutRows(int first, int count, AVFrame& out) const {
  const int width = image_.Width();
  const auto channel = [&](uint32_t pixel, size_t c) {
    const auto r = static_cast<float>(pixel >> 16 & 0xFF);
    const auto g = static_cast<float>(pixel >> 8 & 0xFF);
    const auto b = static_cast<float>(pixel & 0xFF);
    return channels_[3 * c] * r + channels_[3 * c + 1] * g + channels_[3 * c + 2] * b;
  };
  if (format_ != AV_PIX_FMT_YUV420P) {
    for (int y = first; y < first + count; ++y) {
      uint8_t* pixel = out.data[0] + static_cast<ptrdiff_t>(y) * out.linesize[0] + 4 * left_;
      for (const uint32_t* in = image_.Row(y); in < image_.Row(y) + width; ++in, pixel += 4) {
        pixel[0] = static_cast<uint8_t>(*in);
        pixel[1] = static_cast<uint8_t>(*in >> 8);
        pixel[2] = static_cast<uint8_t>(*in >> 16);
        pixel[3] = 0;
      }
    }
    return;
  }
  const int top = first & ~1;
  const int end = std::min(first + count + ((first + count) & 1), image_.Height());
  for (int y = top; y < end; ++y) {
    uint8_t* luma = out.data[0] + static_cast<ptrdiff_t>(y) * out.linesize[0] + left_;
    const uint32_t* in = image_.Row(y);
    for (int x = 0; x < width; ++x) luma[x] = Rounded(channel(in[x], 0) + 16.0f);
  }
  for (int y = top; y < end; y += 2) {
    const uint32_t* upper = image_.Row(y);
    const uint32_t* lower = image_.Row(std::min(y + 1, image_.Height() - 1));
    for (size_t c = 1; c < 3; ++c) {
      uint8_t* row = out.data[c] + static_cast<ptrdiff_t>(y / 2) * out.linesize[c] + left_ / 2;
      for (int x = 0; x < width; x += 2) {
        const float sum = channel(upper[x], c) + channel(upper[x + 1], c) + channel(lower[x], c) + channel(lower[x + 1], c);
        row[x / 2] = Rounded(sum * 0.25f + 128.0f);
      }
    }
  }
}

}  // namespace virdanix::host::video
