#include <gtest/gtest.h>

#include "host/Scaling.h"

namespace virdanix::host {
namespace {

TEST(Scaling, WholeNumberEnlargementThenA43Letterbox) {
  const struct {
    int sourceWidth, sourceHeight, outputWidth, outputHeight;
    ScalePlan plan;
  } cases[] = {
      {320, 400, 1280, 960, {4, 2, {0, 0, 1280, 960}}},
      {720, 400, 1280, 960, {1, 2, {0, 0, 1280, 960}}},
      {320, 400, 640, 480, {2, 1, {0, 0, 640, 480}}},
      {720, 400, 640, 480, {1, 1, {0, 0, 640, 480}}},  // smaller than the source: never below 1
      {320, 400, 1920, 1080, {4, 2, {240, 0, 1440, 1080}}},  // wide: bars left and right
      {320, 400, 800, 1000, {2, 1, {0, 200, 800, 600}}},     // tall: bars above and below
      {320, 400, 2560, 1920, {8, 4, {0, 0, 2560, 1920}}},
      {320, 400, 1, 1, {1, 1, {0, 0, 1, 0}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlanScaling(c.sourceWidth, c.sourceHeight, c.outputWidth, c.outputHeight), c.plan)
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

}  // namespace
}  // namespace virdanix::host
