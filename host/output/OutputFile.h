#pragma once
// An output file written under a temporary name beside its final one and renamed into place only once
// complete, so that a run that fails or is interrupted never leaves a file that looks whole, and never
// truncates an earlier good file before the new one is ready. The temporary file is this run's alone:
// it is created exclusively ("NAME.part", or "NAME.XXXXXX.part" when a file of that name is there
// already), never through a symbolic link, and renamed or removed only while its name still leads to
// the file this run created, so that neither a user's own NAME.part nor a file a link points at is
// touched, and two runs writing the same name at once do not mix. A path that names something other
// than a regular file (a device such as /dev/null, a FIFO) is written directly: it cannot be replaced
// by a rename, and nothing there can look complete. A FIFO that no program reads is refused at once
// instead of waiting where no signal could end the wait.
//
// The calls that make, check and remove the temporary file are all in OutputFile.cpp (the system's
// own in platform/).
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/FileIdentity.h"

namespace virdanix::host::output {

class OutputFile {
 public:
  // Creates the file to write now; throws std::runtime_error naming the final path when the final
  // path is a folder or the file cannot be created.
  explicit OutputFile(std::filesystem::path finalPath);
  ~OutputFile();  // removes the temporary file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The open file, for reading and writing (a device or FIFO for writing only); it stays this
  // object's: a writer that closes what it writes through takes a dup().
  int Descriptor() const { return descriptor_; }
  // The open file as a stream, made on the first call and closed (its errors reported) by Commit.
  std::FILE* Stream();
  // Its name now, which a writer never opens: it writes through Descriptor() or Stream().
  const std::filesystem::path& WritePath() const { return writePath_; }
  const std::filesystem::path& FinalPath() const { return finalPath_; }

  // Closes the file and renames it into place; throws std::runtime_error naming it when closing or
  // renaming fails, or when its temporary name no longer leads to it.
  void Commit();
  // Closes the file and removes it, if its temporary name still leads to it.
  void Discard();

 private:
  void Close();
  bool StillOurs() const;

  std::filesystem::path finalPath_;
  std::filesystem::path writePath_;
  int descriptor_ = -1;
  std::FILE* stream_ = nullptr;
  std::optional<platform::FileIdentity> identity_;  // the temporary file's
  bool pending_ = false;  // a temporary file to rename or remove
};

}  // namespace virdanix::host::output
