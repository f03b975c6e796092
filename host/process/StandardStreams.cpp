#include "host/process/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#endif

#include <cerrno>
#include <initializer_list>

namespace virdanix::host::process {
namespace {
bool gStdoutClosed = false;
}  // namespace

#ifdef _WIN32

void OpenClosedStandardStreams() {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::_get_osfhandle(stream) != -1) continue;
    if (stream == STDOUT_FILENO) gStdoutClosed = true;
    ::_open("NUL", stream == STDIN_FILENO ? _O_RDONLY : _O_WRONLY);
  }
  // Bytes as they are: Windows would turn LF into CR LF in a WAV on stdout, and CR LF into LF read;
  // on a console its C runtime would also read each byte of a message in the ANSI code page.
  ::_setmode(STDIN_FILENO, _O_BINARY);
  ::_setmode(STDOUT_FILENO, _O_BINARY);
  ::_setmode(STDERR_FILENO, _O_BINARY);
  // Unbuffered, the C runtime writes a console a byte at a time, and a character of several bytes
  // comes out as several wrong ones. std::cerr still writes each of its pieces at once (unitbuf).
  std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
  std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
  // Messages are UTF-8 (names included): the console shows them so while the program runs, and gets its
  // own code page back at the end, as the console's other programs expect it.
  static const UINT consoleCodePage = ::GetConsoleOutputCP();
  if (consoleCodePage != 0 && consoleCodePage != CP_UTF8 && ::SetConsoleOutputCP(CP_UTF8)) {
    std::atexit([] { ::SetConsoleOutputCP(consoleCodePage); });
  }
}

#else

void OpenClosedStandardStreams() {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
    if (stream == STDOUT_FILENO) gStdoutClosed = true;
    // The lowest free number is the closed stream's, as the ones below it are open by now.
    ::open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

#endif

bool StdoutWasClosed() { return gStdoutClosed; }

}  // namespace virdanix::host::process
