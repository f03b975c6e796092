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
#endif

namespace virdanix::platform {

#ifdef _WIN32

int OpenToRead(const std::filesystem::path& path) {
  return ::_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

int OpenToWrite(const std::filesystem::path& path) {
  return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) {
  const std::string narrow(mode);
  const std::wstring wide(narrow.begin(), narrow.end());
  return ::_wfopen(path.c_str(), (wide + L"N").c_str());
}

int OpenNamelessFile() {
  // Windows has no file without a name: a unique one, deleted by the system when closed.
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (::GetTempPathW(MAX_PATH + 1, folder) == 0 || ::GetTempFileNameW(folder, L"vdx", 0, name) == 0) {
    errno = EACCES;
    return -1;
  }
  return ::_wopen(name, _O_RDWR | _O_BINARY | _O_NOINHERIT | _O_TEMPORARY | _O_TRUNC);
}

ssize_t ReadSome(int descriptor, void* bytes, size_t count) {
  return ::_read(descriptor, bytes, static_cast<unsigned>(std::min<size_t>(count, 1u << 30)));
}

ssize_t WriteSome(int descriptor, const void* bytes, size_t count) {
  return ::_write(descriptor, bytes, static_cast<unsigned>(std::min<size_t>(count, 1u << 30)));
}

int OpenNullDevice() { return ::_open("NUL", _O_WRONLY | _O_NOINHERIT); }

int DuplicateStdout() { return ::_dup(STDOUT_FILENO); }

std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path folder =
        base / (prefix + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(::GetTickCount64() + attempt));
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::system_error(EACCES, std::generic_category(), "cannot make a temporary folder");
}

#else

int OpenToRead(const std::filesystem::path& path) { return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

int OpenToWrite(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

std::FILE* OpenStream(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

int OpenNamelessFile() {
  return ::open(std::filesystem::temp_directory_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

ssize_t ReadSome(int descriptor, void* bytes, size_t count) { return ::read(descriptor, bytes, count); }

ssize_t WriteSome(int descriptor, const void* bytes, size_t count) { return ::write(descriptor, bytes, count); }

int OpenNullDevice() { return ::open("/dev/null", O_WRONLY | O_CLOEXEC); }

int DuplicateStdout() { return ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0); }

std::filesystem::path MakeTemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a temporary folder");
  }
  return pattern;
}

#endif

}  // namespace virdanix::platform
