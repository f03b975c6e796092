/*
 * Builds, once per axis, a table of which panel pixels each smaller pixel covers and with what
 * weights, then makes each pixel as the weighted mean of those panel pixels. Update remakes only
 * the pixels whose areas reach into the panel's changed rectangles, and returns those areas in
 * this image's own coordinates. The panel is held by reference and read on every Make, so it has
 * to outlive this object and keep the size it had at construction.
 */
#include "host/inspect/PanelShrink.h"

#include <algorithm>
#include <cmath>

namespace virdanix::host::inspect {

// Clamping the target size to between 1 and the panel's own keeps the step at 1 or more panel
// pixels per pixel here.
PanelShrink::PanelShrink(const PanelImage& panel, int width, int height)
    : panel_(panel),
      across_(Covering(panel.Width(), std::clamp(width, 1, panel.Width()))),
      down_(Covering(panel.Height(), std::clamp(height, 1, panel.Height()))),
      pixels_(static_cast<size_t>(Width()) * static_cast<size_t>(Height())) {
  for (int y = 0; y < Height(); ++y) {
    for (int x = 0; x < Width(); ++x) Make(x, y);
  }
}

// Pixel n here spans [n, n + 1) x from / to of the panel's. The shares rounded to parts of kWhole; what
// the rounding leaves over goes to the largest.
PanelShrink::Cover PanelShrink::Covering(int from, int to) {
  Cover cover;
  const double step = static_cast<double>(from) / to;
  for (int n = 0; n < to; ++n) {
    const double start = n * step;
    // Clamped so that floating-point error at the last pixel cannot reach past the panel's edge.
    const double end = std::min<double>((n + 1) * step, from);
    const int first = static_cast<int>(start);
    cover.first.push_back(first);
    const size_t begin = cover.shares.size();
    cover.begin.push_back(begin);
    uint32_t total = 0;
    for (int i = first; i < end; ++i) {
      const double covered = std::min<double>(i + 1, end) - std::max<double>(i, start);
      // Shrinking 3 pixels to 2 gives a step of 1.5: pixel 0 takes 171 of panel pixel 0 and 85 of
      // pixel 1, and pixel 1 takes 85 of pixel 1 and 171 of pixel 2, each adding up to 256.
      cover.shares.push_back(static_cast<uint32_t>(std::lround(covered / step * kWhole)));
      total += cover.shares.back();
    }
    const auto largest = std::max_element(cover.shares.begin() + static_cast<std::ptrdiff_t>(begin), cover.shares.end());
    *largest = *largest + kWhole - total;
  }
  // The closing entry makes begin[n + 1] mark the end of every pixel's shares, the last pixel's
  // included.
  cover.begin.push_back(cover.shares.size());
  return cover;
}

std::span<const scaling::Rect> PanelShrink::Update(std::span<const scaling::Rect> changed) {
  made_.clear();
  const int fromWidth = panel_.Width();
  const int fromHeight = panel_.Height();
  for (const scaling::Rect& r : changed) {
    // The pixels here whose areas reach into the rectangle.
    const int left = r.x * Width() / fromWidth;
    const int right = std::min(Width(), ((r.x + r.width) * Width() + fromWidth - 1) / fromWidth);
    const int top = r.y * Height() / fromHeight;
    const int bottom = std::min(Height(), ((r.y + r.height) * Height() + fromHeight - 1) / fromHeight);
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) Make(x, y);
    }
    // One rectangle per changed rectangle, which may overlap another one.
    made_.push_back({left, top, right - left, bottom - top});
  }
  return made_;
}

void PanelShrink::Make(int x, int y) {
  const auto column = static_cast<size_t>(x);
  const auto row = static_cast<size_t>(y);
  const uint32_t* acrossShares = across_.shares.data() + across_.begin[column];
  const size_t acrossCount = across_.begin[column + 1] - across_.begin[column];
  // Each channel adds up at most kWhole * kWhole * 255, well inside 32 bits.
  uint32_t red = 0;
  uint32_t green = 0;
  uint32_t blue = 0;
  for (size_t j = down_.begin[row]; j < down_.begin[row + 1]; ++j) {
    const uint32_t* in = panel_.Row(down_.first[row] + static_cast<int>(j - down_.begin[row])) + across_.first[column];
    const uint32_t downShare = down_.shares[j];
    for (size_t i = 0; i < acrossCount; ++i) {
      const uint32_t share = downShare * acrossShares[i];
      red += share * (in[i] >> 16 & 0xFF);
      green += share * (in[i] >> 8 & 0xFF);
      blue += share * (in[i] & 0xFF);
    }
  }
  // The products of the two axes' shares add up to 65536 over a pixel, so adding half and shifting
  // by 16 rounds each mean to nearest.
  constexpr uint32_t kHalf = kWhole * kWhole / 2;
  constexpr int kShift = 16;  // kWhole * kWhole is 1 << 16
  static_assert(kWhole * kWhole == 1u << kShift);
  pixels_[row * static_cast<size_t>(Width()) + column] =
      (red + kHalf) >> kShift << 16 | (green + kHalf) >> kShift << 8 | (blue + kHalf) >> kShift;
}

}  // namespace virdanix::host::inspect
