#include "host/live/VideoDrivers.h"

#include <SDL.h>

#include <cstdlib>
#include <string_view>

namespace virdanix::host::live {

bool WaylandCanBeTried(const char* socket, const char* display, const char* runtimeDir) {
  const auto set = [](const char* value) { return value != nullptr && *value != '\0'; };
  // A socket handed over, a display named by its absolute path, or the folder the display's name is
  // taken in.
  return set(socket) || (set(display) && display[0] == '/') || set(runtimeDir);
}

void LeaveOutWaylandWhereItCannotBeTried() {
  const char* socket = std::getenv("WAYLAND_SOCKET");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (SDL_getenv("SDL_VIDEODRIVER") != nullptr || WaylandCanBeTried(socket, display, std::getenv("XDG_RUNTIME_DIR"))) {
    return;
  }
  // SDL tries the drivers of the list in its own order, as it would without one.
  std::string drivers;
  for (int i = 0, count = SDL_GetNumVideoDrivers(); i < count; ++i) {
    const std::string_view driver = SDL_GetVideoDriver(i);
    if (driver == "wayland") continue;
    if (!drivers.empty()) drivers += ',';
    drivers += driver;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace virdanix::host::live
