#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "host/live/PlanarScaler.h"
#include "host/scaling/Scaling.h"

namespace virdanix::host::live {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 400;

struct Picture {
  std::vector<uint8_t> indices;
  std::array<uint32_t, 256> colours{};
};

// What SDL's software renderer draws from the picture enlarged by whole numbers, scaled smoothly.
std::vector<uint32_t> SdlDraws(const Picture& picture, const scaling::ScalePlan& plan) {
  const int enlargedWidth = kWidth * plan.factorX;
  const int enlargedHeight = kHeight * plan.factorY;
  SDL_Surface* enlarged = SDL_CreateRGBSurfaceWithFormat(0, enlargedWidth, enlargedHeight, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* scaled =
      SDL_CreateRGBSurfaceWithFormat(0, plan.target.width, plan.target.height, 32, SDL_PIXELFORMAT_RGB888);
  EXPECT_NE(enlarged, nullptr);
  EXPECT_NE(scaled, nullptr);
  if (enlarged == nullptr || scaled == nullptr) return {};
  for (int y = 0; y < enlargedHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(enlarged->pixels) + y * enlarged->pitch);
    for (int x = 0; x < enlargedWidth; ++x) {
      row[x] = picture.colours[picture.indices[y / plan.factorY * kWidth + x / plan.factorX]];
    }
  }
  EXPECT_EQ(SDL_SoftStretchLinear(enlarged, nullptr, scaled, nullptr), 0) << SDL_GetError();
  std::vector<uint32_t> pixels;
  for (int y = 0; y < plan.target.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(scaled->pixels) + y * scaled->pitch);
    for (int x = 0; x < plan.target.width; ++x) pixels.push_back(row[x] & 0xFFFFFF);
  }
  SDL_FreeSurface(enlarged);
  SDL_FreeSurface(scaled);
  return pixels;
}

void ExpectSameRows(const PlanarScaler& scaler, const std::vector<uint32_t>& expected, const scaling::ScalePlan& plan) {
  const int width = plan.target.width;
  for (int y = 0; y < plan.target.height; ++y) {
    const uint32_t* row = scaler.Row(y);
    if (!std::equal(row, row + width, expected.begin() + static_cast<ptrdiff_t>(y) * width)) {
      ADD_FAILURE() << "row " << y << " differs";
      return;
    }
  }
}

// The picture drawn in one pass is the one SDL's software renderer draws when it scales the enlarged
// picture smoothly, pixel for pixel, at the window sizes people use and at odd ones; the next picture
// redraws the rows that change, by a changed index or a changed colour, and only those.
TEST(PlanarScaler, DrawsWhatSdlDrawsFromTheEnlargedPictureAndRedrawsWhatChanges) {
  std::mt19937 random(15);
  Picture first;
  first.indices.resize(kWidth * kHeight);
  for (uint8_t& index : first.indices) index = static_cast<uint8_t>(random() % 255);
  for (uint32_t& colour : first.colours) colour = random() & 0xFFFFFF;
  first.indices[300 * kWidth + 5] = 255;  // the only pixel of colour 255
  Picture next = first;
  for (const int row : {0, 57, 58, 201, 399}) next.indices[row * kWidth + (row * 7) % kWidth] ^= 0x11;
  next.colours[255] ^= 0x010203;
  const std::vector<int> changedSourceRows{0, 57, 58, 201, 300, 399};

  const struct {
    int width, height;
  } windows[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1920, 1080},
                 {2560, 1920}, {320, 240}, {500, 375}, {641, 481}, {1366, 768}};
  for (const auto& window : windows) {
    SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height));
    const scaling::ScalePlan plan = scaling::PlanScaling(kWidth, kHeight, window.width, window.height, 16384);
    PlanarScaler scaler(kWidth, kHeight, plan);
    const std::vector<RowBand> all{{0, plan.target.height}};
    EXPECT_EQ(scaler.Draw(first.indices, first.colours), all);
    const std::vector<uint32_t> before = SdlDraws(first, plan);
    ExpectSameRows(scaler, before, plan);

    const std::vector<RowBand> bands = scaler.Draw(next.indices, next.colours);
    const std::vector<uint32_t> after = SdlDraws(next, plan);
    ExpectSameRows(scaler, after, plan);
    // Every row that changed was drawn (the window sends only these on), and few others were.
    std::vector<bool> drawn(static_cast<size_t>(plan.target.height));
    int drawnRows = 0;
    for (const RowBand& band : bands) {
      for (int y = band.first; y < band.first + band.count; ++y) drawn[y] = true;
      drawnRows += band.count;
    }
    const auto width = static_cast<ptrdiff_t>(plan.target.width);
    for (int y = 0; y < plan.target.height; ++y) {
      const bool changed = !std::equal(before.begin() + y * width, before.begin() + (y + 1) * width,
                                       after.begin() + y * width);
      EXPECT_TRUE(!changed || drawn[y]) << "row " << y << " changed but was not drawn";
    }
    const int rowsPerSourceRow = (plan.target.height + kHeight - 1) / kHeight + 1;
    EXPECT_LE(drawnRows, static_cast<int>(changedSourceRows.size()) * rowsPerSourceRow);

    EXPECT_TRUE(scaler.Draw(next.indices, next.colours).empty()) << "the same picture again";
  }
}

}  // namespace
}  // namespace virdanix::host::live
