#pragma once
// An output file written under a temporary name beside its final one ("NAME.part") and renamed into
// place only once complete, so that a run that fails or is interrupted never leaves a file that looks
// whole, and never truncates an earlier good file before the new one is ready. A path that names
// something other than a regular file (a device such as /dev/null, a FIFO) is written directly: it
// cannot be replaced by a rename, and nothing there can look complete.
#include <filesystem>

namespace virdanix::host::output {

class OutputFile {
 public:
  // Throws std::runtime_error when the final path is a folder.
  explicit OutputFile(std::filesystem::path finalPath);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Where the writer is to write now.
  const std::filesystem::path& WritePath() const { return writePath_; }
  const std::filesystem::path& FinalPath() const { return finalPath_; }

  // Renames the complete file into place; throws std::runtime_error naming it when that fails.
  void Commit();
  // Removes what was written under the temporary name.
  void Discard();

 private:
  std::filesystem::path finalPath_;
  std::filesystem::path writePath_;
  bool pending_ = true;
};

}  // namespace virdanix::host::output
