#pragma once
// The running program's own file, and handing the run over to another program.
#include <filesystem>

namespace virdanix::platform {

// The running program's file, from the system (never from argv[0] or the current folder); empty
// when the system does not say.
std::filesystem::path ProgramPath();

// Runs `program` with the arguments `argv` (argv[0] first, null at the end) in this program's place:
// on Linux the process becomes it; on Windows it is started, waited for, and its exit code ends this
// process. Returns only when it could not be started, with errno set.
void HandOver(const std::filesystem::path& program, char** argv);

}  // namespace virdanix::platform
