#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/live/Window.h"
#include "tests/host/live/IgnoreSdlAllocations.h"

namespace virdanix::host::live {
namespace {

constexpr std::array<uint8_t, 3> kInk{0xFF, 0xFF, 0x55};
constexpr std::array<uint8_t, 3> kPaper{0x00, 0x00, 0xAA};

// Strokes one and more pixels wide, across and down, at irregular places.
bool Inked(int x, int y) {
  constexpr uint64_t kColumns = 0b1011001110001011010011100101101;  // 31 columns
  constexpr uint64_t kRows = 0b10110011100101100111;               // 20 rows
  return ((kColumns >> (x % 31) & 1) ^ (kRows >> (y % 20) & 1)) != 0;
}

// A window on SDL's offscreen driver and software renderer, and what it shows read back.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    [[maybe_unused]] const IgnoreSdlAllocations ignore;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no offscreen video: " << SDL_GetError();
    window_.emplace(WindowOptions{scaling::Size{1280, 960}, false, std::nullopt});
  }
  void TearDown() override {
    [[maybe_unused]] const IgnoreSdlAllocations ignore;
    window_.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The window's pixels as red, green, blue.
  std::vector<uint8_t> Shown(int& width, int& height) {
    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(window_->Id()));
    SDL_GetRendererOutputSize(renderer, &width, &height);
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), width * 3), 0)
        << SDL_GetError();
    return rgb;
  }

  std::optional<Window> window_;
};

// Either colour, give or take rounding.
bool Pure(const uint8_t* pixel) {
  const auto near = [pixel](const std::array<uint8_t, 3>& colour) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(int{pixel[c]} - int{colour[c]}) > 2) return false;
    }
    return true;
  };
  return near(kInk) || near(kPaper);
}

TEST_F(WindowTest, ATwoColourScreenKeepsEdgesOnePixelWideAt1280x960) {
  std::vector<uint8_t> text(720 * 400 * 3);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 720; ++x) {
      const auto& colour = Inked(x, y) ? kInk : kPaper;
      std::copy(colour.begin(), colour.end(), text.begin() + (y * 720 + x) * 3);
    }
  }
  std::vector<uint8_t> indices(320 * 400);
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 320; ++x) indices[y * 320 + x] = Inked(x, y) ? 1 : 0;
  }
  std::array<uint8_t, 768> dac{};
  for (size_t c = 0; c < 3; ++c) {
    dac[c] = static_cast<uint8_t>(kPaper[c] >> 2);
    dac[3 + c] = static_cast<uint8_t>(kInk[c] >> 2);
  }

  for (const bool textMode : {true, false}) {
    SCOPED_TRACE(textMode ? "text" : "planar");
    if (textMode) {
      window_->ShowRgb(text);
    } else {
      window_->ShowIndexed(indices, dac);
    }
    int width = 0, height = 0;
    const std::vector<uint8_t> shown = Shown(width, height);
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 960);
    const auto pure = [&](int x, int y) { return Pure(&shown[(static_cast<size_t>(y) * width + x) * 3]); };
    // The picture is made of whole columns and rows, so the blends between rows fill whole rows of
    // the window and those between columns whole columns: at most one of those between any two
    // others, and elsewhere, at most one blended pixel between two of either colour.
    std::vector<bool> blendRow(height), blendColumn(width);
    for (int y = 0; y < height; ++y) {
      int pureCount = 0;
      for (int x = 0; x < width; ++x) pureCount += pure(x, y) ? 1 : 0;
      blendRow[y] = pureCount < width / 2;
    }
    for (int x = 0; x < width; ++x) {
      int pureCount = 0;
      for (int y = 0; y < height; ++y) pureCount += pure(x, y) ? 1 : 0;
      blendColumn[x] = pureCount < height / 2;
    }
    for (int y = 1; y < height; ++y) ASSERT_FALSE(blendRow[y - 1] && blendRow[y]) << "rows " << y - 1 << ", " << y;
    for (int x = 1; x < width; ++x) ASSERT_FALSE(blendColumn[x - 1] && blendColumn[x]) << "columns " << x - 1 << ", " << x;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (!blendRow[y] && !blendColumn[x]) {
          ASSERT_TRUE(pure(x, y)) << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace virdanix::host::live
