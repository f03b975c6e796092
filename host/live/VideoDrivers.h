#pragma once
// Which of SDL's video drivers the window tries.
#include <string>

namespace virdanix::host::live {

// Whether libwayland could look for a compositor at all, from WAYLAND_SOCKET, WAYLAND_DISPLAY and
// XDG_RUNTIME_DIR (each null when unset). Where it cannot, trying only puts a line of libwayland's own
// on stderr, before the program's message that no window can be opened.
bool WaylandCanBeTried(const char* socket, const char* display, const char* runtimeDir);

// Leaves Wayland out of the drivers SDL tries when it cannot be tried, unless the user named the
// drivers (SDL_VIDEODRIVER). Before SDL's video starts.
void LeaveOutWaylandWhereItCannotBeTried();

}  // namespace virdanix::host::live
