#pragma once
// The panel shown smaller than its pixels (a narrow page, a low window): each pixel here the mean of
// the panel's pixels that its area covers, so that no row of glyphs drops out, and made again only
// where the panel changed. A browser left to shrink it itself would do so again at every frame.
#include <cstdint>
#include <span>
#include <vector>

#include "host/inspect/PanelImage.h"

namespace virdanix::host::inspect {

class PanelShrink {
 public:
  // `panel` as it is now, shown `width` x `height`, each at most the panel's.
  PanelShrink(const PanelImage& panel, int width, int height);

  // Makes again what the panel's changed rectangles cover; returns those rectangles here.
  std::span<const scaling::Rect> Update(std::span<const scaling::Rect> changed);

  int Width() const { return static_cast<int>(across_.first.size()); }
  int Height() const { return static_cast<int>(down_.first.size()); }
  // 0x00RRGGBB, Width() a row.
  const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(Width()); }

 private:
  // Along one axis, for each pixel here: the first of the panel's pixels it covers, and the share of
  // each one covered (shares[begin[n]] to shares[begin[n + 1]]) in parts of kWhole, which they add up
  // to, so that a colour all over an area stays that colour exactly.
  static constexpr uint32_t kWhole = 256;
  struct Cover {
    std::vector<int> first;
    std::vector<size_t> begin;
    std::vector<uint32_t> shares;
  };
  static Cover Covering(int from, int to);
  void Make(int x, int y);

  const PanelImage& panel_;
  Cover across_;
  Cover down_;
  std::vector<uint32_t> pixels_;
  std::vector<scaling::Rect> made_;
};

}  // namespace virdanix::host::inspect
