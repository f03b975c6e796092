#pragma once
// A picture of palette indices kept in colours from one frame to the next, with the rows whose
// colours changed since: in the show, a few stars move in a tenth of the rows from frame to frame,
// so whoever scales the picture redraws only what those rows reach.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace virdanix::host::scaling {

// Columns [first, end) of a row.
struct Columns {
  size_t first = 0;
  size_t end = 0;
  bool Empty() const { return first >= end; }
  friend bool operator==(const Columns&, const Columns&) = default;
};

class PaletteRows {
 public:
  PaletteRows(int width, int height);

  // Takes the next picture (rows of `width` indices) through `colours` (0x00RRGGBB). Every row has
  // changed the first time.
  void Update(std::span<const uint8_t> indices, std::span<const uint32_t, 256> colours);

  bool Changed(size_t row) const { return !changed_[row].Empty(); }
  // From the first column that changed to the last; none for a row that did not.
  Columns ChangedColumns(size_t row) const { return changed_[row]; }
  // Row `row` in colours, `width` of them.
  const uint32_t* Row(size_t row) const { return picture_.data() + row * width_; }
  size_t Width() const { return width_; }
  size_t Height() const { return changed_.size(); }

 private:
  size_t width_;
  std::vector<uint8_t> indices_;  // as last taken
  std::array<uint32_t, 256> colours_{};
  std::vector<uint32_t> picture_;
  std::vector<Columns> changed_;
  bool taken_ = false;
};

}  // namespace virdanix::host::scaling
