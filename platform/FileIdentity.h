#pragma once
// Which file a name or an open descriptor is, and what kind of thing a name leads to, so that an
// output never replaces one of the run's inputs under another name: the device and inode, or on
// Windows the volume and file index.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace virdanix::platform {

struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Empty when the file does not exist or cannot be asked. A symbolic link is followed.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);
std::optional<FileIdentity> IdentityOf(int descriptor);
// The name's own file: a symbolic link is the link, not what it points at.
std::optional<FileIdentity> IdentityOfName(const std::filesystem::path& path);

// What a name leads to (a symbolic link followed). kDevice is a character device (/dev/null, NUL, a
// terminal or console); kOther anything else that is neither a file nor a folder (a FIFO, a pipe).
enum class FileKind { kMissing, kRegular, kFolder, kDevice, kOther };
FileKind KindOf(const std::filesystem::path& path);

}  // namespace virdanix::platform
