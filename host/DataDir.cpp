#include "host/DataDir.h"

#include <algorithm>

namespace virdanix::host {

bool HoldsDataFiles(const std::filesystem::path& folder) {
  std::error_code error;
  return std::ranges::all_of(std::initializer_list<const char*>{"virdanix.001", "virdanix.002", "virdanix.003"},
                             [&](const char* name) { return std::filesystem::is_regular_file(folder / name, error); });
}

std::filesystem::path ChooseDataDir(const std::optional<std::filesystem::path>& named,
                                    std::span<const std::filesystem::path> candidates,
                                    const std::filesystem::path& fallback) {
  if (named) return *named;
  const auto found = std::ranges::find_if(candidates, HoldsDataFiles);
  if (found != candidates.end()) return *found;
  return fallback;
}

}  // namespace virdanix::host
