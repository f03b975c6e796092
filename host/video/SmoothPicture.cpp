/*
 * Scales a palette-indexed picture to the video's size in two separable passes. Each source row is
 * first smoothed across into output columns in across_, and each output row then weighs those rows
 * together. Only what changed is redone. source_ reports the changed columns of each row,
 * outputColumns_ turns them into output-column runs kept in acrossChanged_, and Reached gathers
 * those runs under a row kernel. Colours become the encoder's channels before smoothing, and rows
 * are written as BGR0 or as YUV 4:2:0 pairs.
 */
#include "host/video/SmoothPicture.h"

#include <algorithm>
#include <cmath>

#include "host/video/VideoChannels.h"

namespace virdanix::host::video {

SmoothPicture::SmoothPicture(int sourceWidth, int sourceHeight, int factorX, int factorY, int width, int height,
                             AVPixelFormat format)
    : source_(sourceWidth, sourceHeight),
      width_(static_cast<size_t>(std::max(0, width))),
      format_(format),
      channels_(ChannelsOf(format)),
      columns_(Kernels(sourceWidth, factorX, width)),
      rows_(Kernels(sourceHeight, factorY, height)),
      acrossChanged_(source_.Height()),
      across_(3 * width_ * source_.Height()),
      converted_(3 * source_.Width()),
      upper_(3 * width_),
      lower_(3 * width_) {
  // The kernels move right as the columns do, so the columns a source column reaches are one run.
  outputColumns_.assign(source_.Width(), scaling::Columns{width_, 0});
  // Example: if output column 3 reads source columns 1 and 2 and column 4 reads columns 2 and 3,
  // source column 2 reaches the run [3, 5).
  for (size_t x = 0; x < width_; ++x) {
    const Kernel& kernel = columns_[x];
    for (size_t k = 0; k < kernel.count; ++k) {
      scaling::Columns& reach = outputColumns_[kernel.first + k];
      reach = {std::min(reach.first, x), x + 1};
    }
  }
}

// The centre of output pixel i lies at (i + 1/2) * enlarged / target in the enlarged picture; each
// enlarged pixel weighs by how near its centre is, over a triangle as wide as the larger of their two
// sizes. Enlarged pixels beyond the edges are the outermost ones.
std::vector<SmoothPicture::Kernel> SmoothPicture::Kernels(int source, int factor, int target) {
  // Example: 320 source pixels, factor 2 and target 960 give enlarged 640, scale 0.667 and reach
  // 1. For i = 0, the centre is -0.167, so pixels -1 and 0 weigh 0.167 and 0.833. Both clamp to
  // source pixel 0, so the kernel is one tap of weight 1.
  const int64_t enlarged = int64_t{source} * factor;
  std::vector<Kernel> kernels(static_cast<size_t>(std::max(0, target)));
  if (enlarged <= 0) return kernels;
  const double scale = static_cast<double>(enlarged) / target;
  const double reach = std::max(1.0, scale);
  for (size_t i = 0; i < kernels.size(); ++i) {
    // Subtracting 0.5 puts the centre of enlarged pixel p at p.
    const double centre = (static_cast<double>(i) + 0.5) * scale - 0.5;
    // Clamping makes the pixels beyond the edges count as the outermost ones.
    const auto clamped = [enlarged](double pixel) { return std::clamp<int64_t>(static_cast<int64_t>(pixel), 0, enlarged - 1); };
    const int64_t low = clamped(std::ceil(centre - reach));
    const int64_t high = clamped(std::floor(centre + reach));
    Kernel& kernel = kernels[i];
    kernel.first = static_cast<size_t>(low / factor);
    double total = 0;
    std::array<double, kMostTaps> weights{};
    for (auto pixel = static_cast<int64_t>(std::ceil(centre - reach)); pixel <= static_cast<int64_t>(std::floor(centre + reach)); ++pixel) {
      const double weight = std::max(0.0, 1.0 - std::abs(static_cast<double>(pixel) - centre) / reach);
      const size_t at = static_cast<size_t>(clamped(static_cast<double>(pixel)) / factor) - kernel.first;
      // Any tap at or past the last slot adds its weight to the last slot, so none of the total is
      // lost.
      weights[std::min(at, kMostTaps - 1)] += weight;
      total += weight;
    }
    kernel.count = std::min(static_cast<size_t>(high / factor) - kernel.first + 1, kMostTaps);
    // Dividing by the total makes a kernel's weights sum to 1, so flat colour stays flat.
    for (size_t k = 0; k < kernel.count; ++k) kernel.weights[k] = static_cast<float>(weights[k] / total);
  }
  return kernels;
}

// The output columns that the changed rows under the kernel have changed.
scaling::Columns SmoothPicture::Reached(const Kernel& row) const {
  // Starts as an empty run that the min and max below widen.
  scaling::Columns reached{width_, 0};
  for (size_t k = 0; k < row.count; ++k) {
    const scaling::Columns& changed = acrossChanged_[row.first + k];
    // A tap of zero weight leaves this row unchanged, whatever changed under it.
    if (row.weights[k] == 0 || changed.Empty()) continue;
    reached = {std::min(reached.first, changed.first), std::max(reached.end, changed.end)};
  }
  return reached;
}

void SmoothPicture::Draw(std::span<const uint8_t> indices, std::span<const uint32_t, 256> colours, AVFrame& out) {
  source_.Update(indices, colours);
  for (size_t row = 0; row < source_.Height(); ++row) {
    const scaling::Columns changed = source_.ChangedColumns(row);
    scaling::Columns& across = acrossChanged_[row];
    // Because the columns a source column reaches are one run that moves right, the first and last
    // changed source columns bound the output columns.
    across = changed.Empty()
                 ? scaling::Columns{}
                 : scaling::Columns{outputColumns_[changed.first].first, outputColumns_[changed.end - 1].end};
    if (!across.Empty()) SmoothAcross(row, across);
  }
  const bool yuv = format_ == AV_PIX_FMT_YUV420P;
  // In YUV two rows share their chroma, and are drawn together, from an even column.
  const size_t step = yuv ? 2 : 1;
  for (size_t y = 0; y < rows_.size(); y += step) {
    const Kernel& upper = rows_[y];
    // Where the height is odd, the last row stands in for the missing row below.
    const Kernel& lower = rows_[std::min(y + 1, rows_.size() - 1)];
    scaling::Columns reached = Reached(upper);
    if (yuv) {
      const scaling::Columns below = Reached(lower);
      // Example: [3, 7) widens to [2, 8) so that whole chroma pairs are redrawn; the end is
      // bounded by width_.
      reached = {std::min(reached.first, below.first) & ~size_t{1},
                 std::min(width_, (std::max(reached.end, below.end) + 1) & ~size_t{1})};
    }
    // Skipped rows keep what out already holds, which is why out must hold the picture drawn last.
    if (reached.Empty()) continue;
    SmoothDown(upper, reached, upper_.data());
    if (!yuv) {
      PutBgrRow(upper_.data(), static_cast<int>(y), reached, out);
      continue;
    }
    SmoothDown(lower, reached, lower_.data());
    PutYuvRows(upper_.data(), lower_.data(), static_cast<int>(y), reached, out);
  }
}

void SmoothPicture::SmoothAcross(size_t row, scaling::Columns columns) {
  const uint32_t* colours = source_.Row(row);
  const size_t sourceWidth = source_.Width();
  // These are all the source columns that the kernels of the changed output columns read, so only
  // they are converted.
  const size_t from = columns_[columns.first].first;
  const size_t to = columns_[columns.end - 1].first + columns_[columns.end - 1].count;
  for (size_t x = from; x < to; ++x) {
    const auto red = static_cast<float>(colours[x] >> 16 & 0xFF);
    const auto green = static_cast<float>(colours[x] >> 8 & 0xFF);
    const auto blue = static_cast<float>(colours[x] & 0xFF);
    for (size_t c = 0; c < 3; ++c) {
      // converted_ holds one plane per channel, with channel c starting at c * sourceWidth.
      converted_[c * sourceWidth + x] = channels_[3 * c] * red + channels_[3 * c + 1] * green + channels_[3 * c + 2] * blue;
    }
  }
  // Each source row has three planes of width_ in across_, which SmoothDown reads by the same
  // layout.
  float* out = across_.data() + 3 * width_ * row;
  for (size_t c = 0; c < 3; ++c) {
    const float* in = converted_.data() + c * sourceWidth;
    for (size_t x = columns.first; x < columns.end; ++x) {
      const Kernel& kernel = columns_[x];
      float sum = 0;
      for (size_t k = 0; k < kernel.count; ++k) sum += in[kernel.first + k] * kernel.weights[k];
      out[c * width_ + x] = sum;
    }
  }
}

void SmoothPicture::SmoothDown(const Kernel& row, scaling::Columns columns, float* out) const {
  for (size_t c = 0; c < 3; ++c) {
    float* channel = out + c * width_;
    // Only the columns being redrawn are cleared and summed.
    std::fill(channel + columns.first, channel + columns.end, 0.0f);
    for (size_t k = 0; k < row.count; ++k) {
      const float* in = across_.data() + 3 * width_ * (row.first + k) + c * width_;
      const float weight = row.weights[k];
      for (size_t x = columns.first; x < columns.end; ++x) channel[x] += in[x] * weight;
    }
  }
}

// Rows y and y + 1 (the last row twice where the height is odd); each chroma sample is the mean of
// the four pixels it covers.
void SmoothPicture::PutYuvRows(const float* upper, const float* lower, int y, scaling::Columns columns, AVFrame& out) const {
  const float* rows[] = {upper, lower};
  // The bound skips the second row when y is the last row of an odd height.
  for (int r = 0; r < 2 && y + r < out.height; ++r) {
    const float* luma = rows[r];
    uint8_t* row = out.data[0] + static_cast<ptrdiff_t>(y + r) * out.linesize[0];
    // The offsets of 16 for luma and 128 for chroma place the values in the limited range.
    for (size_t x = columns.first; x < columns.end; ++x) row[x] = Rounded(luma[x] + 16.0f);
  }
  for (size_t c = 1; c < 3; ++c) {
    const float* a = upper + c * width_;
    const float* b = lower + c * width_;
    uint8_t* row = out.data[c] + static_cast<ptrdiff_t>(y / 2) * out.linesize[c];
    for (size_t x = columns.first; x < columns.end; x += 2) {
      // On an odd width, the last column pairs with itself.
      const size_t right = std::min(x + 1, width_ - 1);
      row[x / 2] = Rounded((a[x] + a[right] + b[x] + b[right]) * 0.25f + 128.0f);
    }
  }
}

void SmoothPicture::PutBgrRow(const float* row, int y, scaling::Columns columns, AVFrame& out) const {
  uint8_t* pixel = out.data[0] + static_cast<ptrdiff_t>(y) * out.linesize[0] + 4 * columns.first;
  for (size_t x = columns.first; x < columns.end; ++x, pixel += 4) {
    // The bytes are written in the reverse of the channels' order, and the fourth byte is left
    // zero.
    pixel[0] = Rounded(row[2 * width_ + x]);
    pixel[1] = Rounded(row[width_ + x]);
    pixel[2] = Rounded(row[x]);
    pixel[3] = 0;
  }
}

}  // namespace virdanix::host::video
