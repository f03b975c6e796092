#pragma once
// Output names that collide within one run: two modules rendered to one file would leave only the
// last, so the run is refused before any rendering.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "player/Player.h"

namespace virdanix::player {

// The line that names the first two modules OutputFor() gives the same file, nothing when every
// module has a file of its own.
std::optional<std::string> CollidingOutputs(const std::vector<ModuleEntry>& modules, const std::string& wav);

}  // namespace virdanix::player
