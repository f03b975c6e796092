#include "host/output/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace virdanix::host::output {

namespace {

constexpr int kCreate = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kMode = 0666;  // less the user's umask, as for any new file
constexpr int kTries = 100;

std::string Reason() { return std::strerror(errno); }

// "NAME.part" first: the name a user sees while a run is on. When something holds it (an earlier
// run killed outright, a user's own file, another run at this moment), a random one of its own.
std::filesystem::path TemporaryName(const std::filesystem::path& finalPath, int attempt) {
  std::filesystem::path name = finalPath;
  if (attempt > 0) {
    static std::mt19937 random{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix = ".";
    for (int i = 0; i < 6; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
    name += suffix;
  }
  name += ".part";
  return name;
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path finalPath) : finalPath_(std::move(finalPath)) {
  struct stat existing {};
  const bool exists = ::stat(finalPath_.c_str(), &existing) == 0;
  // A folder under the name could never be replaced: refused before anything is written, not after.
  if (exists && S_ISDIR(existing.st_mode)) {
    throw std::runtime_error("cannot write " + finalPath_.string() + ": it is a folder");
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    writePath_ = finalPath_;
    // Non-blocking, so that a FIFO without a reader fails here (ENXIO) instead of blocking in open.
    descriptor_ = ::open(finalPath_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor_ < 0 && errno == ENXIO) {
      throw std::runtime_error("cannot write " + finalPath_.string() + ": it is a FIFO that no program reads");
    }
    if (descriptor_ < 0) throw std::runtime_error("cannot write " + finalPath_.string() + ": " + Reason());
    ::fcntl(descriptor_, F_SETFL, ::fcntl(descriptor_, F_GETFL) & ~O_NONBLOCK);
    return;
  }
  for (int attempt = 0; attempt < kTries && descriptor_ < 0; ++attempt) {
    writePath_ = TemporaryName(finalPath_, attempt);
    descriptor_ = ::open(writePath_.c_str(), kCreate, kMode);
    if (descriptor_ < 0 && errno != EEXIST && errno != ELOOP) {
      throw std::runtime_error("cannot create " + finalPath_.string() + ": " + Reason());
    }
  }
  if (descriptor_ < 0) throw std::runtime_error("cannot create " + finalPath_.string() + ": no free temporary name");
  struct stat made {};
  ::fstat(descriptor_, &made);
  device_ = made.st_dev;
  inode_ = made.st_ino;
  pending_ = true;
}

OutputFile::~OutputFile() { Discard(); }

std::FILE* OutputFile::Stream() {
  if (stream_ == nullptr && descriptor_ >= 0) {
    stream_ = ::fdopen(descriptor_, "wb");
    if (stream_ == nullptr) throw std::runtime_error("cannot write " + finalPath_.string() + ": " + Reason());
  }
  return stream_;
}

bool OutputFile::StillOurs() const {
  struct stat now {};
  return ::lstat(writePath_.c_str(), &now) == 0 && now.st_dev == device_ && now.st_ino == inode_;
}

void OutputFile::Close() {
  errno = 0;
  const bool failed = stream_ != nullptr ? std::fclose(stream_) != 0 : descriptor_ >= 0 && ::close(descriptor_) != 0;
  const std::string reason = Reason();
  stream_ = nullptr;
  descriptor_ = -1;
  if (failed) throw std::runtime_error("cannot write " + finalPath_.string() + ": " + reason);
}

void OutputFile::Commit() {
  try {
    Close();
  } catch (const std::runtime_error&) {
    Discard();
    throw;
  }
  if (!pending_) return;
  if (!StillOurs()) {
    pending_ = false;
    throw std::runtime_error("cannot rename " + writePath_.string() + " to " + finalPath_.string() +
                             ": it is no longer the file this run wrote");
  }
  if (::rename(writePath_.c_str(), finalPath_.c_str()) != 0) {
    const std::string reason = Reason();
    Discard();
    throw std::runtime_error("cannot rename " + writePath_.string() + " to " + finalPath_.string() + ": " + reason);
  }
  pending_ = false;
}

void OutputFile::Discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  else if (descriptor_ >= 0) ::close(descriptor_);
  stream_ = nullptr;
  descriptor_ = -1;
  if (pending_ && StillOurs()) ::unlink(writePath_.c_str());
  pending_ = false;
}

}  // namespace virdanix::host::output
