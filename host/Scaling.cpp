#include "host/Scaling.h"

#include <algorithm>

namespace virdanix::host {

ScalePlan PlanScaling(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight) {
  ScalePlan plan;
  // The largest 4:3 rectangle: full width if the output is taller than 4:3, else full height.
  if (outputWidth * 3 <= outputHeight * 4) {
    plan.target.width = outputWidth;
    plan.target.height = outputWidth * 3 / 4;
  } else {
    plan.target.height = outputHeight;
    plan.target.width = outputHeight * 4 / 3;
  }
  plan.target.x = (outputWidth - plan.target.width) / 2;
  plan.target.y = (outputHeight - plan.target.height) / 2;
  plan.factorX = std::max(1, plan.target.width / std::max(1, sourceWidth));
  plan.factorY = std::max(1, plan.target.height / std::max(1, sourceHeight));
  return plan;
}

Size DefaultWindowSize(int usableWidth, int usableHeight) {
  constexpr Size kPreferred{1280, 960};
  if (usableWidth >= kPreferred.width && usableHeight >= kPreferred.height) return kPreferred;
  const int units = std::max(1, std::min(usableWidth / 4, usableHeight / 3));
  return {units * 4, units * 3};
}

}  // namespace virdanix::host
