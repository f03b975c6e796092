/*
 * Checks SoftwareInsteadBecause, which takes the SDL renderer name, the OpenGL renderer string and
 * whether SDL_RENDER_DRIVER asked for that renderer. It returns an empty string to keep the
 * renderer, or a reason to use SDL's software renderer instead. The cases cover CPU rasterizers,
 * GPU strings that only mention LLVM, an explicit request, and renderers without OpenGL, and the
 * last check pins the reason's exact wording.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/live/RendererChoice.h"

namespace virdanix::host::live {
namespace {

TEST(RendererChoice, AnOpenGlDrawnByTheCpuGivesWayToTheSoftwareRendererUnlessAskedFor) {
  const struct {
    const char* sdlName;
    const char* glRenderer;
    bool askedFor;
    bool software;
  } cases[] = {
      {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", false, true},
      {"opengles2", "llvmpipe (LLVM 15.0.6, 128 bits)", false, true},
      {"opengl", "softpipe", false, true},
      {"opengl", "Software Rasterizer", false, true},
      {"opengl", "Mesa DRI swrast", false, true},
      // A GPU, though its string names LLVM, the shader compiler of its driver.
      {"opengl", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false, false},
      {"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false, false},
      {"opengl", "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false, false},
      // SDL_RENDER_DRIVER wins.
      {"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true, false},
      // Already the software renderer, or a renderer without OpenGL.
      {"software", "", false, false},
      {"vulkan", "", false, false},
  };
  for (const auto& c : cases) {
    // The braced argument is the name, the OpenGL string and the asked-for flag, in that order;
    // only the emptiness of the result is compared here.
    const std::string because = SoftwareInsteadBecause({c.sdlName, c.glRenderer, c.askedFor});
    EXPECT_EQ(!because.empty(), c.software) << c.sdlName << " on " << c.glRenderer << (c.askedFor ? ", asked for" : "");
  }
  // The reason quotes the SDL name and the whole OpenGL string, then ends with ", on the CPU".
  EXPECT_EQ(SoftwareInsteadBecause({"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", false}),
            "opengl draws with llvmpipe (LLVM 15.0.6, 256 bits), on the CPU");
}

}  // namespace
}  // namespace virdanix::host::live
