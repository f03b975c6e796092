#include "host/live/PlanarScaler.h"

#include <algorithm>

namespace virdanix::host::live {
namespace {

constexpr int64_t kOne = 1 << 16;  // 1.0 in 16.16 fixed point
constexpr uint32_t kWhole = 128;   // a weight of 1

// The two colours weighed per channel, each rounded down: (first * (128 - w) + second * w) / 128.
// Red and blue go together, sixteen bits apart, as no channel's sum reaches sixteen bits.
uint32_t Mix(uint32_t first, uint32_t second, uint32_t weight) {
  const uint32_t redBlue = ((first & 0xFF00FF) * (kWhole - weight) + (second & 0xFF00FF) * weight) >> 7;
  const uint32_t green = ((first & 0x00FF00) * (kWhole - weight) + (second & 0x00FF00) * weight) >> 7;
  return (redBlue & 0xFF00FF) | (green & 0x00FF00);
}

// One channel of four colours: down first, then across, rounded down once at the end.
uint32_t Bilinear(uint32_t upperLeft, uint32_t upperRight, uint32_t lowerLeft, uint32_t lowerRight, uint32_t across,
                  uint32_t down, int shift) {
  const auto channel = [shift](uint32_t colour) { return colour >> shift & 0xFF; };
  const uint32_t left = channel(upperLeft) * (kWhole - down) + channel(lowerLeft) * down;
  const uint32_t right = channel(upperRight) * (kWhole - down) + channel(lowerRight) * down;
  return ((left * (kWhole - across) + right * across) >> 14) << shift;
}

// The taps of `target` output pixels from `source` pixels enlarged `factor` times and then scaled
// smoothly: the output pixel's centre in the enlarged picture, in 16.16 fixed point, and the two
// enlarged pixels about it; at the edges, the outermost pixel alone.
std::vector<Tap> SmoothTaps(int source, int factor, int target) {
  const int64_t enlarged = int64_t{source} * factor;
  std::vector<Tap> taps(static_cast<size_t>(std::max(0, target)));
  if (taps.empty() || enlarged <= 0) return taps;
  const int64_t step = (enlarged << 16) / target;
  // The first output pixel's centre, half a step in, less the half pixel of the enlarged pixels' centres.
  const int64_t start = (step + 1) / 2 - kOne / 2;
  const auto toSource = [factor](int64_t pixel) { return static_cast<uint16_t>(pixel / factor); };
  for (size_t i = 0; i < taps.size(); ++i) {
    const int64_t centre = start + static_cast<int64_t>(i) * step;
    Tap& tap = taps[i];
    if (centre < 0) {
      tap = {0, 0, 0};
    } else if (const int64_t pixel = centre >> 16; pixel > enlarged - 2) {
      tap.first = tap.second = toSource(enlarged - 1);
    } else {
      tap = {toSource(pixel), toSource(pixel + 1), static_cast<uint8_t>(centre >> 9 & 0x7F)};
    }
    // Between two enlarged pixels of the same source pixel there is nothing to weigh.
    if (tap.first == tap.second) tap.weight = 0;
  }
  return taps;
}

}  // namespace

PlanarScaler::PlanarScaler(int sourceWidth, int sourceHeight, const scaling::ScalePlan& plan)
    : source_(sourceWidth, sourceHeight),
      width_(static_cast<size_t>(std::max(0, plan.target.width))),
      rows_(SmoothTaps(sourceHeight, plan.factorY, plan.target.height)),
      mixed_(source_.Width()),
      output_(width_ * rows_.size()) {
  for (const Tap& tap : SmoothTaps(sourceWidth, plan.factorX, plan.target.width)) {
    if (columns_.empty() || columns_.back().tap != tap) columns_.push_back({tap, 0});
    ++columns_.back().length;
  }
}

const std::vector<RowBand>& PlanarScaler::Draw(std::span<const uint8_t> indices,
                                                std::span<const uint32_t, 256> colours) {
  source_.Update(indices, colours);
  bands_.clear();
  for (size_t y = 0; y < rows_.size(); ++y) {
    const Tap& row = rows_[y];
    if (!source_.Changed(row.first) && !(row.weight != 0 && source_.Changed(row.second))) continue;
    uint32_t* out = output_.data() + y * width_;
    const uint32_t* upper = source_.Row(row.first);
    if (row.weight == 0) {
      DrawRow(upper, out);
    } else {
      DrawBlendedRows(upper, source_.Row(row.second), row.weight, out);
    }
    if (bands_.empty() || bands_.back().first + bands_.back().count != static_cast<int>(y)) {
      bands_.push_back({static_cast<int>(y), 0});
    }
    ++bands_.back().count;
  }
  return bands_;
}

void PlanarScaler::DrawRow(const uint32_t* row, uint32_t* out) const {
  for (const Run& run : columns_) {
    const Tap& column = run.tap;
    const uint32_t left = row[column.first];
    out = std::fill_n(out, run.length, column.weight == 0 ? left : Mix(left, row[column.second], column.weight));
  }
}

// Weighing the rows first and rounding is exact only where no columns are weighed as well; there,
// the four colours are weighed together.
void PlanarScaler::DrawBlendedRows(const uint32_t* upper, const uint32_t* lower, uint32_t weight, uint32_t* out) {
  for (size_t x = 0; x < mixed_.size(); ++x) mixed_[x] = Mix(upper[x], lower[x], weight);
  for (const Run& run : columns_) {
    const Tap& column = run.tap;
    uint32_t colour = mixed_[column.first];
    if (column.weight != 0) {
      colour = 0;
      for (const int shift : {0, 8, 16}) {
        colour |= Bilinear(upper[column.first], upper[column.second], lower[column.first], lower[column.second],
                           column.weight, weight, shift);
      }
    }
    out = std::fill_n(out, run.length, colour);
  }
}

}  // namespace virdanix::host::live
