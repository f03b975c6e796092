#pragma once
// Whether the files a run reads and writes are one file under two names, so that a run can refuse an
// output that would destroy one of its inputs or another of its outputs before it writes anything.
// (The system calls that tell are in SameFile.cpp.)
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace virdanix::host::process {

// By device and inode where both exist (hard links, links, names that differ in spelling), else by
// the path each names once links, "." and ".." are resolved (an output not made yet).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

struct RunFile {
  std::string role;  // how the user named it: "--wav", "the module", "the show's data file"
  std::filesystem::path path;
  bool output = false;
};

// The line that names the first output that is an input or another output, nothing when there is
// none. Names are escaped for the terminal.
std::optional<std::string> ClashingFiles(const std::vector<RunFile>& files);

}  // namespace virdanix::host::process
