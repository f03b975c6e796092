#include <gtest/gtest.h>

#include "host/scaling/Scaling.h"

namespace virdanix::host::scaling {
namespace {

TEST(Scaling, EnlargedByWholeNumbersToAtLeastTheLetterboxedTarget) {
  constexpr int kNoLimit = 16384;
  const struct {
    int sourceWidth, sourceHeight, outputWidth, outputHeight, maxTexture;
    ScalePlan plan;
  } cases[] = {
      {320, 400, 1280, 960, kNoLimit, {4, 3, {0, 0, 1280, 960}}},
      {720, 400, 1280, 960, kNoLimit, {3, 3, {0, 0, 1280, 960}}},  // 2 would leave strokes without their colour
      {320, 400, 640, 480, kNoLimit, {2, 2, {0, 0, 640, 480}}},
      {720, 400, 640, 480, kNoLimit, {1, 2, {0, 0, 640, 480}}},  // smaller than the source: never below 1
      {320, 400, 1920, 1080, kNoLimit, {5, 3, {240, 0, 1440, 1080}}},  // wide: bars left and right
      {320, 400, 800, 1000, kNoLimit, {3, 3, {0, 200, 800, 600}}},     // tall: bars above and below
      {320, 400, 2560, 1920, kNoLimit, {8, 5, {0, 0, 2560, 1920}}},
      {720, 400, 2880, 2160, 4096, {4, 6, {0, 0, 2880, 2160}}},
      {720, 400, 5760, 4320, 4096, {5, 10, {0, 0, 5760, 4320}}},  // bounded by the largest texture
      {320, 400, 1, 1, kNoLimit, {1, 1, {0, 0, 1, 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlanScaling(c.sourceWidth, c.sourceHeight, c.outputWidth, c.outputHeight, c.maxTexture), c.plan)
        << c.sourceWidth << "x" << c.sourceHeight << " in " << c.outputWidth << "x" << c.outputHeight;
  }
}

TEST(Scaling, DefaultWindowIs1280x960WhereItFits) {
  const struct {
    int usableWidth, usableHeight;
    Size size;
  } cases[] = {
      {1920, 1050, {1280, 960}}, {1280, 960, {1280, 960}}, {1366, 740, {984, 738}},
      {1280, 1024, {1280, 960}}, {1024, 700, {932, 699}},  {800, 2000, {800, 600}},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultWindowSize(c.usableWidth, c.usableHeight), c.size);
}

TEST(Scaling, AWindowAskedForIsBoundedByTheDesktop) {
  EXPECT_EQ(FitWindow({640, 480}, {1920, 1050}), (Size{640, 480}));
  EXPECT_EQ(FitWindow({16384, 16384}, {1920, 1050}), (Size{1920, 1050}));
  EXPECT_EQ(FitWindow({3000, 200}, {1920, 1050}), (Size{1920, 200}));
}

}  // namespace
}  // namespace virdanix::host::scaling
