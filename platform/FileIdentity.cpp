/*
 * Tells which file a name or descriptor is by the pair the system keeps for it. On Windows that
 * pair is the volume serial number and the 64-bit file index, read from a handle opened with no
 * access rights. Elsewhere it is st_dev and st_ino from stat, lstat or fstat. IdentityOf follows
 * symbolic links; IdentityOfName asks about the link itself, using FILE_FLAG_OPEN_REPARSE_POINT or
 * lstat. KindOf sorts what a name leads to, and every function returns empty or kMissing when its
 * system call fails.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace virdanix::platform {

#ifdef _WIN32

namespace {
// A handle that is INVALID_HANDLE_VALUE is refused before asking. That also covers a descriptor
// `_get_osfhandle` rejects, since it returns that value. The index comes in two 32-bit halves,
// high half shifted up by 32.
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Opened only to be asked about; backup semantics, so that a folder opens too.
HANDLE OpenToAsk(const std::filesystem::path& path, DWORD flags) {
  // Access 0 asks for no read or write rights. All three share modes are allowed, so a file
  // another program holds open still opens.
  return ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// The handle is closed whether or not the information could be read.
std::optional<FileIdentity> IdentityOfPath(const std::filesystem::path& path, DWORD flags) {
  const HANDLE handle = OpenToAsk(path, flags);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = IdentityOfHandle(handle);
  ::CloseHandle(handle);
  return identity;
}
}  // namespace

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) { return IdentityOfPath(path, 0); }

std::optional<FileIdentity> IdentityOfName(const std::filesystem::path& path) {
  return IdentityOfPath(path, FILE_FLAG_OPEN_REPARSE_POINT);
}

std::optional<FileIdentity> IdentityOf(int descriptor) {
  return IdentityOfHandle(reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)));
}

// A pipe and any other file type stay kOther. So does a disk file whose information cannot be
// read.
FileKind KindOf(const std::filesystem::path& path) {
  // Opened rather than looked up, so that NUL and CON are seen as the devices they are.
  const HANDLE handle = OpenToAsk(path, 0);
  if (handle == INVALID_HANDLE_VALUE) return FileKind::kMissing;
  FileKind kind = FileKind::kOther;
  BY_HANDLE_FILE_INFORMATION info{};
  switch (::GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      kind = FileKind::kDevice;
      break;
    case FILE_TYPE_DISK:
      if (::GetFileInformationByHandle(handle, &info)) {
        kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::kFolder : FileKind::kRegular;
      }
      break;
    default:
      break;
  }
  ::CloseHandle(handle);
  return kind;
}

#else

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<FileIdentity> IdentityOfName(const std::filesystem::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<FileIdentity> IdentityOf(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

FileKind KindOf(const std::filesystem::path& path) {
  struct stat status {};
  // Any stat failure, such as a refused permission and not only an absent name, reports kMissing.
  if (::stat(path.c_str(), &status) != 0) return FileKind::kMissing;
  if (S_ISREG(status.st_mode)) return FileKind::kRegular;
  if (S_ISDIR(status.st_mode)) return FileKind::kFolder;
  // A block device is not S_ISCHR and so falls through to kOther.
  if (S_ISCHR(status.st_mode)) return FileKind::kDevice;
  return FileKind::kOther;
}

#endif

}  // namespace virdanix::platform
