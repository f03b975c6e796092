#pragma once
// The show's music file, looked at before the run. The program says itself when its picture or end
// screen file is missing or short, but it plays whatever its module loader leaves and never says
// why the music is missing; so the host loads the module once on a machine of its own first.
#include <filesystem>
#include <optional>
#include <string>

namespace virdanix::host::start {

// What is wrong with the module file of the data folder and what the show will lack, in one line
// without the program's name; nothing when the module loads whole.
std::optional<std::string> ShowModuleProblem(const std::filesystem::path& dataDir);

}  // namespace virdanix::host::start
