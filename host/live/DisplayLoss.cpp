#include "host/live/DisplayLoss.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <cstring>

#include "host/process/ExitCodes.h"

namespace virdanix::host::live {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Xlib would exit on return, from whichever thread met the error, while the others run on: the line
// goes out with write(2), and the process ends without running destructors under their feet.
int OnDisplayGone(Display*) {
  constexpr const char kLine[] = "virdanix: the display went away; the show ends\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, std::strlen(kLine));
  ::_exit(process::kExitNoDisplay);
}

}  // namespace
#endif

void EndCleanlyWhenTheDisplayGoes(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    XSetIOErrorHandler(&OnDisplayGone);
  }
#else
  (void)window;
#endif
}

}  // namespace virdanix::host::live
