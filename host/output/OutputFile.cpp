/*
 * Picks a way to write the final path in the constructor: a folder is refused, a device or other
 * non-regular file is opened directly, and anything else gets an exclusively created temporary
 * name whose identity is recorded. Writers go through the descriptor or the lazily made stream.
 * Commit closes, then renames only if the name still leads to that file. Discard, which the
 * destructor also runs, closes the file and removes it under the same check.
 */
#include "host/output/OutputFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/FileIdentity.h"
#include "platform/Files.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::output {

namespace {

// Attempt 0 is the plain NAME.part; up to 99 more try random names.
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
    // sizeof counts the closing NUL, so the index runs over the 62 letters and digits only, giving
    // names such as NAME.aB3xYz.part.
    for (int i = 0; i < 6; ++i) suffix += kLetters[random() % (sizeof kLetters - 1)];
    name += suffix;
  }
  name += ".part";
  return name;
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path finalPath) : finalPath_(std::move(finalPath)) {
  const platform::FileKind existing = platform::KindOf(finalPath_);
  // A folder under the name could never be replaced: refused before anything is written, not after.
  if (existing == platform::FileKind::kFolder) {
    throw std::runtime_error("cannot write " + platform::Utf8Text(finalPath_) + ": it is a folder");
  }
  if (existing == platform::FileKind::kDevice || existing == platform::FileKind::kOther) {
    writePath_ = finalPath_;
    descriptor_ = platform::OpenDeviceToWrite(finalPath_);
    if (descriptor_ < 0 && errno == ENXIO) {
      throw std::runtime_error("cannot write " + platform::Utf8Text(finalPath_) + ": it is a FIFO that no program reads");
    }
    if (descriptor_ < 0) throw std::runtime_error("cannot write " + platform::Utf8Text(finalPath_) + ": " + Reason());
    // There is no temporary name here: pending_ stays false, so Commit only closes and Discard
    // removes nothing.
    return;
  }
  for (int attempt = 0; attempt < kTries && descriptor_ < 0; ++attempt) {
    writePath_ = TemporaryName(finalPath_, attempt);
    descriptor_ = platform::CreateNewFile(writePath_);
    // EEXIST (the name is taken) and ELOOP (the name is a symbolic link) move on to the next name;
    // any other error ends the search.
    if (descriptor_ < 0 && errno != EEXIST && errno != ELOOP) {
      throw std::runtime_error("cannot create " + platform::Utf8Text(finalPath_) + ": " + Reason());
    }
  }
  if (descriptor_ < 0) throw std::runtime_error("cannot create " + platform::Utf8Text(finalPath_) + ": no free temporary name");
  identity_ = platform::IdentityOf(descriptor_);
  pending_ = true;
}

OutputFile::~OutputFile() { Discard(); }

std::FILE* OutputFile::Stream() {
  if (stream_ == nullptr && descriptor_ >= 0) {
    // The stream owns the descriptor from here on; Close and Discard then close through it alone,
    // never twice.
    stream_ = ::fdopen(descriptor_, "wb");
    if (stream_ == nullptr) throw std::runtime_error("cannot write " + platform::Utf8Text(finalPath_) + ": " + Reason());
  }
  return stream_;
}

bool OutputFile::StillOurs() const {
  return identity_ && platform::IdentityOfName(writePath_) == identity_;
}

void OutputFile::Close() {
  errno = 0;
  // fclose also flushes buffered writes, so a late write error is reported here.
  const bool failed = stream_ != nullptr ? std::fclose(stream_) != 0 : descriptor_ >= 0 && ::close(descriptor_) != 0;
  // strerror is read before the fields are reset, and both fields are reset even on failure.
  const std::string reason = Reason();
  stream_ = nullptr;
  descriptor_ = -1;
  if (failed) throw std::runtime_error("cannot write " + platform::Utf8Text(finalPath_) + ": " + reason);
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
    // Cleared so that Discard, whether called later or from the destructor, leaves alone whatever
    // the name leads to now.
    pending_ = false;
    throw std::runtime_error("cannot rename " + platform::Utf8Text(writePath_) + " to " + platform::Utf8Text(finalPath_) +
                             ": it is no longer the file this run wrote");
  }
  // std::filesystem's rename replaces an existing file on Windows too, as rename(2) does.
  std::error_code error;
  std::filesystem::rename(writePath_, finalPath_, error);
  if (error) {
    Discard();
    throw std::runtime_error("cannot rename " + platform::Utf8Text(writePath_) + " to " + platform::Utf8Text(finalPath_) + ": " +
                             error.message());
  }
  pending_ = false;
}

void OutputFile::Discard() {
  // Close errors are ignored: this runs from the destructor and after a failure that is already
  // being reported.
  if (stream_ != nullptr) std::fclose(stream_);
  else if (descriptor_ >= 0) ::close(descriptor_);
  stream_ = nullptr;
  descriptor_ = -1;
  std::error_code ignored;
  if (pending_ && StillOurs()) std::filesystem::remove(writePath_, ignored);
  pending_ = false;
}

}  // namespace virdanix::host::output
