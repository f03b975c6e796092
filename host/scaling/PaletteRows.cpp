#include "host/scaling/PaletteRows.h"

#include <algorithm>

namespace virdanix::host::scaling {

PaletteRows::PaletteRows(int width, int height)
    : width_(static_cast<size_t>(std::max(0, width))),
      indices_(width_ * static_cast<size_t>(std::max(0, height))),
      picture_(indices_.size()),
      changed_(static_cast<size_t>(std::max(0, height))) {}

// A pixel changed where its index did, or where it shows a colour that changed; only the columns
// from the first such pixel of a row to its last are taken into colours.
void PaletteRows::Update(std::span<const uint8_t> indices, std::span<const uint32_t, 256> colours) {
  std::array<bool, 256> colourChanged{};
  for (size_t i = 0; i < colours.size(); ++i) colourChanged[i] = colours[i] != colours_[i];
  std::ranges::copy(colours, colours_.begin());
  for (size_t y = 0; y < changed_.size(); ++y) {
    const uint8_t* source = indices.data() + y * width_;
    uint8_t* kept = indices_.data() + y * width_;
    Columns& changed = changed_[y];
    changed = taken_ ? Columns{width_, 0} : Columns{0, width_};
    for (size_t x = 0; x < width_ && taken_; ++x) {
      if (source[x] == kept[x] && !colourChanged[source[x]]) continue;
      changed.first = std::min(changed.first, x);
      changed.end = x + 1;
    }
    if (changed.Empty()) continue;
    uint32_t* picture = picture_.data() + y * width_;
    for (size_t x = changed.first; x < changed.end; ++x) {
      kept[x] = source[x];
      picture[x] = colours[source[x]];
    }
  }
  taken_ = true;
}

}  // namespace virdanix::host::scaling
