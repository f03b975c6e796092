/*
 * Asks the X server whether a window manager announces itself on the root window, so that
 * fullscreen is not requested where nothing would carry it out. SDL builds without X11, and
 * windows on other subsystems, always get yes.
 */
#include "host/live/WindowManager.h"

#include <SDL_syswm.h>

namespace virdanix::host::live {

bool CanGoFullscreen(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  // With True as the last argument, XInternAtom returns 0 when no client has ever created the
  // atom.
  if (check == 0) return false;  // no client ever named the property: no such window manager
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* value = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &items, &after, &value);
  // The property must hold exactly one window id. XFree runs whenever Xlib handed back data, even
  // when the check fails.
  const bool present = status == Success && type == XA_WINDOW && items == 1;
  if (value != nullptr) XFree(value);
  return present;
#else
  (void)window;
  return true;
#endif
}

}  // namespace virdanix::host::live
