#include "host/scaling/Scaling.h"

#include <algorithm>

namespace virdanix::host::scaling {

namespace {

// The smallest whole number that enlarges the source to at least the target, or one more where that
// keeps a target pixel of each source pixel's own colour between its two blurred edges, which the
// smallest does not (a factor f keeps one where (f - 1) * target >= f * source). A one-pixel stroke
// of a letter so stays a stroke from 1.5 times up; below, no factor short of many would keep it.
int EnlargementFactor(int source, int target, int maxTexture) {
  source = std::max(1, source);
  if (target <= source) return 1;
  const auto keepsItsColour = [&](int factor) { return (factor - 1) * target >= factor * source; };
  const int covering = (target + source - 1) / source;
  const int factor = !keepsItsColour(covering) && keepsItsColour(covering + 1) ? covering + 1 : covering;
  return std::max(1, std::min(factor, maxTexture / source));
}

}  // namespace

ScalePlan PlanScaling(int sourceWidth, int sourceHeight, int outputWidth, int outputHeight, int maxTexture) {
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
  plan.factorX = EnlargementFactor(sourceWidth, plan.target.width, maxTexture);
  plan.factorY = EnlargementFactor(sourceHeight, plan.target.height, maxTexture);
  return plan;
}

Size DefaultWindowSize(int usableWidth, int usableHeight) {
  constexpr Size kPreferred{1280, 960};
  if (usableWidth >= kPreferred.width && usableHeight >= kPreferred.height) return kPreferred;
  const int units = std::max(1, std::min(usableWidth / 4, usableHeight / 3));
  return {units * 4, units * 3};
}

Size FitWindow(Size asked, Size usable) {
  return {std::min(asked.width, usable.width), std::min(asked.height, usable.height)};
}

}  // namespace virdanix::host::scaling
