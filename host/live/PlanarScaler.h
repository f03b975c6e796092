#pragma once
// The planar picture drawn at its size in the window straight from the palette indices: the
// whole-number enlargement and the smooth step down to the 4:3 rectangle (see Scaling.h) in one.
// The smooth step weighs neighbours as SDL's software renderer does when it scales a picture
// smoothly, so the window shows what that renderer would draw from the enlarged picture, without
// the enlarged picture being made and read back for every frame.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/scaling/PaletteRows.h"
#include "host/scaling/Scaling.h"

namespace virdanix::host::live {

// One pixel of the output along an axis: the two source pixels it lies between and the weight of
// the second, in 128ths.
struct Tap {
  uint16_t first = 0;
  uint16_t second = 0;
  uint8_t weight = 0;
  friend bool operator==(const Tap&, const Tap&) = default;
};

// Output rows [first, first + count).
struct RowBand {
  int first = 0;
  int count = 0;
  friend bool operator==(const RowBand&, const RowBand&) = default;
};

// Keeps the output picture and, from one picture to the next, redraws only the rows whose source
// rows changed colour: in the show, a few stars move in a tenth of the rows from frame to frame.
class PlanarScaler {
 public:
  // For pictures of sourceWidth x sourceHeight indices, drawn at plan.target's size.
  PlanarScaler(int sourceWidth, int sourceHeight, const scaling::ScalePlan& plan);

  // Brings the output up to `indices` (rows of sourceWidth) through `colours` (0x00RRGGBB) and
  // returns the bands of rows that were drawn: all of them the first time.
  const std::vector<RowBand>& Draw(std::span<const uint8_t> indices, std::span<const uint32_t, 256> colours);

  // The output: rows of Width() pixels, 0x00RRGGBB.
  int Width() const { return static_cast<int>(width_); }
  const uint32_t* Row(int y) const { return output_.data() + static_cast<size_t>(y) * width_; }

 private:
  // Neighbouring output columns that are the same blend of the same source columns, drawn once.
  struct Run {
    Tap tap;
    uint16_t length = 0;
  };
  void DrawRow(const uint32_t* row, uint32_t* out) const;
  void DrawBlendedRows(const uint32_t* upper, const uint32_t* lower, uint32_t weight, uint32_t* out);

  scaling::PaletteRows source_;
  size_t width_;
  std::vector<Run> columns_;
  std::vector<Tap> rows_;
  std::vector<uint32_t> mixed_;       // two source rows weighed together
  std::vector<uint32_t> output_;
  std::vector<RowBand> bands_;
};

}  // namespace virdanix::host::live
