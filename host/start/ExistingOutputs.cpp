#include "host/start/ExistingOutputs.h"

#include <cctype>
#include <vector>

#include "host/process/EchoedText.h"
#include "host/process/SameFile.h"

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

std::optional<std::string> ClashingOutput(const run::ShowOptions& options, const std::filesystem::path& dataDir) {
  std::vector<process::RunFile> files;
  std::error_code error;
  // Every data file the emulated DOS could open, whatever the case of its name.
  for (const fs::directory_entry& entry : fs::directory_iterator(dataDir, error)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name.starts_with("virdanix.")) files.push_back({"the show's data file", entry.path(), false});
  }
  if (options.video) files.push_back({"--video", *options.video, true});
  if (options.cardTrace) files.push_back({"--card-trace", *options.cardTrace, true});
  if (options.recordDir) {
    for (const char* name : {"frames.tsv", "audio.wav", "console.txt"}) {
      files.push_back({"the recorded run's", *options.recordDir / name, true});
    }
  }
  return process::ClashingFiles(files);
}

}  // namespace virdanix::host::start
