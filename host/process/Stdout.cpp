#include "host/process/Stdout.h"

#include <cerrno>
#include <cstring>

namespace virdanix::host {

std::string StdoutFailure(std::ostream& out, const std::string& what) {
  errno = 0;
  out.flush();
  if (out) return {};
  return "cannot write " + what + " to stdout" + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
}

}  // namespace virdanix::host
