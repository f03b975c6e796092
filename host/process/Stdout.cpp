#include "host/process/Stdout.h"

#include <cerrno>
#include <cstring>

#include "host/process/StandardStreams.h"

namespace virdanix::host::process {

std::string StdoutFailure(std::ostream& out, const std::string& what) {
  if (StdoutWasClosed()) return "cannot write " + what + " to stdout: it was closed";
  if (out) {
    errno = 0;
    out.flush();
    if (out) return {};
  }
  // A stream that failed earlier, at a flush of its own, still has that write's errno unless a later
  // call changed it.
  const int error = errno;
  return "cannot write " + what + " to stdout" + (error != 0 ? std::string(": ") + std::strerror(error) : "");
}

}  // namespace virdanix::host::process
