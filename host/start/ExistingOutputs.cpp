#include "host/start/ExistingOutputs.h"

#include "host/process/EchoedText.h"

namespace virdanix::host::start {
namespace {

namespace fs = std::filesystem;

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// Devices and FIFOs (/dev/null, a pipe) are written through, never replaced.
bool IsFileToReplace(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

std::optional<std::string> ExistingOutput(const run::ShowOptions& options) {
  if (options.force) return std::nullopt;
  if (options.video && IsFileToReplace(*options.video)) {
    return process::EscapedText(options.video->string()) + " exists; --force replaces it";
  }
  if (options.cardTrace && IsFileToReplace(*options.cardTrace)) {
    return process::EscapedText(options.cardTrace->string()) + " exists; --force replaces it";
  }
  if (options.recordDir) {
    for (const char* name : {"frames.tsv", "audio.wav", "console.txt", "frames"}) {
      if (Exists(*options.recordDir / name)) {
        return process::EscapedText(options.recordDir->string()) + " holds an earlier run (" + name +
               "); --force replaces it";
      }
    }
  }
  return std::nullopt;
}

}  // namespace virdanix::host::start
