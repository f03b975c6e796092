#pragma once
// Which file a name or an open descriptor is, so that an output never replaces one of the run's
// inputs under another name: the device and inode, or on Windows the volume and file index.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace virdanix::platform {

struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Empty when the file does not exist or cannot be asked.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);
std::optional<FileIdentity> IdentityOf(int descriptor);

}  // namespace virdanix::platform
