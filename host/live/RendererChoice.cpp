#include "host/live/RendererChoice.h"

#include <algorithm>
#include <array>

#include "host/process/IgnoringCase.h"

namespace virdanix::host::live {

bool IsCpuRasteriser(std::string_view glRenderer) {
  // Mesa's three: "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", and swrast's "Software Rasterizer".
  // A GPU's string may name LLVM (its shader compiler), never these.
  constexpr std::array<std::string_view, 4> kNames{"llvmpipe", "softpipe", "swrast", "software rasterizer"};
  return std::any_of(kNames.begin(), kNames.end(),
                     [glRenderer](std::string_view name) { return process::ContainsIgnoringCase(glRenderer, name); });
}

std::string SoftwareInsteadBecause(const RendererFacts& facts) {
  if (facts.askedFor || facts.sdlName == "software" || !IsCpuRasteriser(facts.glRenderer)) return {};
  return std::string(facts.sdlName) + " draws with " + std::string(facts.glRenderer) + ", on the CPU";
}

}  // namespace virdanix::host::live
