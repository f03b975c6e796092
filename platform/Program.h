#pragma once
// The running program's own file and arguments, and handing the run over to another program.
#include <filesystem>
#include <string>
#include <vector>

namespace virdanix::platform {

// The running program's file, from the system (never from argv[0] or the current folder); empty
// when the system does not say.
std::filesystem::path ProgramPath();

// The arguments `argc` and `argv` of main, argv[0] first, as UTF-8. On Windows main's argv is in the
// ANSI code page, which holds few names: when `argv` is the list the C runtime made for this process,
// the arguments are read again from the process's wide command line. Any other list (a test's) is
// taken as it is.
std::vector<std::string> Utf8Arguments(int argc, const char* const* argv);

// Runs `program` with the UTF-8 `arguments` (argv[0] first) in this program's place: on Linux the
// process becomes it; on Windows it is started, waited for, and its exit code ends this process.
// Returns only when it could not be started, with errno set.
void HandOver(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace virdanix::platform
