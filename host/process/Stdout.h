#pragma once
// What a program prints on stdout (the end screen, a module's facts) is output like a file: a full
// device or a closed pipe is a failure to say, with its exit code, not a silent success.
#include <ostream>
#include <string>

namespace virdanix::host::process {

// Flushes `out`; when that or an earlier write failed, the line that says so ("cannot write WHAT to
// stdout"), otherwise an empty string.
std::string StdoutFailure(std::ostream& out, const std::string& what);

}  // namespace virdanix::host::process
