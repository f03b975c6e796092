#include "host/output/OutputFile.h"

#include <stdexcept>
#include <system_error>

namespace virdanix::host::output {

namespace {

bool WritesInPlace(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
         !std::filesystem::is_directory(status);
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path finalPath) : finalPath_(std::move(finalPath)) {
  // A folder under the name could never be replaced: refused before anything is written, not after.
  std::error_code error;
  if (std::filesystem::is_directory(finalPath_, error)) {
    throw std::runtime_error("cannot write " + finalPath_.string() + ": it is a folder");
  }
  if (WritesInPlace(finalPath_)) {
    writePath_ = finalPath_;
    pending_ = false;
  } else {
    writePath_ = finalPath_;
    writePath_ += ".part";
  }
}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Commit() {
  if (!pending_) return;
  std::error_code error;
  std::filesystem::rename(writePath_, finalPath_, error);
  if (error) throw std::runtime_error("cannot rename " + writePath_.string() + " to " + finalPath_.string() + ": " + error.message());
  pending_ = false;
}

void OutputFile::Discard() {
  if (!pending_) return;
  std::error_code ignored;
  std::filesystem::remove(writePath_, ignored);
  pending_ = false;
}

}  // namespace virdanix::host::output
