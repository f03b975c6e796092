/*
 * Wraps opening, reading, writing, seeking, waiting and duplicating descriptors over POSIX calls
 * or the Windows C runtime, each failing with -1 and errno as POSIX does. On Windows every open
 * adds _O_BINARY and _O_NOINHERIT; elsewhere O_CLOEXEC keeps descriptors from started programs.
 * Where Windows lacks a feature, the wrapper stands in: a temporary named file deleted on close, a
 * count capped to fit, or a wait that reports ready at once.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#endif

namespace virdanix::platform {

#ifdef _WIN32

int OpenToRead(const std::filesystem::path& path) {
  return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int CreateNewFile(const std::filesystem::path& path) {
  // An existing name, a symbolic link included, fails with EEXIST.
  return ::_wopen(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int OpenDeviceToWrite(const std::filesystem::path& path) {
  return ::_wopen(path.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}

// GetTempFileNameW with 0 as its number makes the file itself. _wopen then opens that existing
// file without _O_CREAT, and _O_TEMPORARY deletes it on close.
int OpenNamelessFile() {
  // Windows has no file without a name: a unique one, deleted by the system when closed.
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"vdx", 0, name) == 0) {
    // The Win32 calls do not set errno, so EACCES is set for every such failure.
    errno = EACCES;
    return -1;
  }
  return ::_wopen(name, _O_RDWR | _O_BINARY | _O_NOINHERIT | _O_TEMPORARY | _O_TRUNC);
}

ssize_t ReadSome(int descriptor, void* bytes, size_t count) {
  // The count is capped at 2^30 so it fits the unsigned parameter, and the call may move fewer
  // bytes than asked. Callers must loop.
  return ::_read(descriptor, bytes, static_cast<unsigned>(std::min<size_t>(count, 1u << 30)));
}

ssize_t WriteSome(int descriptor, const void* bytes, size_t count) {
  return ::_write(descriptor, bytes, static_cast<unsigned>(std::min<size_t>(count, 1u << 30)));
}

int64_t Seek(int descriptor, int64_t offset, int whence) { return ::_lseeki64(descriptor, offset, whence); }

// Both arguments are ignored and the result always means ready.
int WaitToRead(int, int) { return 1; }

int OpenNullDevice() { return ::_open("NUL", _O_WRONLY | _O_NOINHERIT); }

int Duplicate(int descriptor) { return ::_dup(descriptor); }

// The C runtime keeps `>>` to itself and seeks to the end at the open: such a file is seen as one with
// bytes in it.
bool OpenedForAppending(int) { return false; }

std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // The name joins the process id and the tick count plus the attempt number. Only a name that
  // already exists leads to another try, at most 100 in all.
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder =
        base / (prefix + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount64() + attempt));
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::system_error(EACCES, std::generic_category(), "cannot make a temporary folder");
}

#else

int OpenToRead(const std::filesystem::path& path) {
  // O_NONBLOCK stays set after the open, so a read with nothing yet may fail with EAGAIN.
  // WaitToRead is there to wait.
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int CreateNewFile(const std::filesystem::path& path) {
  // O_EXCL fails on any existing name, a dangling symbolic link too, and O_NOFOLLOW adds ELOOP for
  // a link. 0666 is then reduced by the umask.
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

int OpenDeviceToWrite(const std::filesystem::path& path) {
  // Non-blocking only for the open itself, so that a FIFO without a reader fails there (ENXIO).
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // Clearing O_NONBLOCK makes later writes block as usual. The result of F_SETFL is not checked.
  if (descriptor >= 0) ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

int OpenNamelessFile() {
  // O_TMPFILE makes an unnamed file in the temporary folder. It fails with -1 where that file
  // system does not support it.
  return ::open(std::filesystem::temp_directory_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

ssize_t ReadSome(int descriptor, void* bytes, size_t count) { return ::read(descriptor, bytes, count); }

ssize_t WriteSome(int descriptor, const void* bytes, size_t count) { return ::write(descriptor, bytes, count); }

int64_t Seek(int descriptor, int64_t offset, int whence) { return ::lseek(descriptor, offset, whence); }

int WaitToRead(int descriptor, int milliseconds) {
  pollfd ready{descriptor, POLLIN, 0};
  // poll returns how many descriptors are ready, here at most 1.
  return ::poll(&ready, 1, milliseconds);
}

int OpenNullDevice() { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }

// Like dup it takes the lowest free number from 0 up, but it also sets close-on-exec.
int Duplicate(int descriptor) { return ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0); }

bool OpenedForAppending(int descriptor) { return (::fcntl(descriptor, F_GETFL) & O_APPEND) != 0; }

std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
  // mkdtemp fills in the trailing XXXXXX in place and creates the folder with mode 0700. The
  // filled-in name is returned.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder");
  }
  return pattern;
}

#endif

}  // namespace virdanix::platform
