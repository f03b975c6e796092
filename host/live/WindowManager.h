#pragma once
// What the desktop can do for the window.
#include <SDL_video.h>

namespace virdanix::host::live {

// False where a fullscreen request would be taken and nothing done: on an X display without a window
// manager that carries out such requests (one that announces itself by _NET_SUPPORTING_WM_CHECK).
bool CanGoFullscreen(SDL_Window* window);

}  // namespace virdanix::host::live
