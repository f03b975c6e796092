#include "host/process/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace virdanix::host::process {
namespace {
bool gStdoutClosed = false;
}  // namespace

void OpenClosedStandardStreams() {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
    if (stream == STDOUT_FILENO) gStdoutClosed = true;
    // The lowest free number is the closed stream's, as the ones below it are open by now.
    ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

bool StdoutWasClosed() { return gStdoutClosed; }

}  // namespace virdanix::host::process
