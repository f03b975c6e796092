#pragma once
// Which of SDL's renderers shows the picture. An OpenGL drawn by the CPU (the rasterisers of a machine
// without a GPU driver, a virtual machine, a remote desktop) scales every frame's whole picture in
// software anyway, at several times the cost of SDL's software renderer, which draws only the rows
// of the picture that change.
#include <string>
#include <string_view>

namespace virdanix::host::live {

// Whether an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs on the CPU.
bool IsCpuRasteriser(std::string_view glRenderer);

// What SDL gave, and whether the user chose it (SDL_RENDER_DRIVER).
struct RendererFacts {
  std::string_view sdlName;     // "opengl", "opengles2", "software", ...
  std::string_view glRenderer;  // empty when the renderer draws without OpenGL
  bool askedFor = false;
};

// Why SDL's software renderer should replace the one given, for -v; empty when the given one stays.
std::string SoftwareInsteadBecause(const RendererFacts& facts);

}  // namespace virdanix::host::live
