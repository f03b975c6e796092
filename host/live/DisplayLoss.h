#pragma once
// A window's X display can go away during the show (the X server ends, a remote session drops).
// Nothing can be shown or asked of it after that, and Xlib ends the process from inside its own
// call; this has it end with one line of ours and the exit code of a show without a display.
#include <SDL_video.h>

namespace virdanix::host::live {

// For the window's display, when it is an X display.
void EndCleanlyWhenTheDisplayGoes(SDL_Window* window);

}  // namespace virdanix::host::live
