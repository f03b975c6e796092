#include "host/start/ExistingOutputs.h"

#include <cctype>
#include <vector>

#include "host/process/EchoedText.h"
#include "host/process/SameFile.h"
#include "platform/Utf8Names.h"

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

std::string Lowered(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Where the file system tells the case of names apart, an output named as a data file in another case
// is a file of its own; the emulated DOS does not tell them apart, and the next run may read the
// output as that data file.
std::optional<std::string> DataFileForDos(const std::vector<process::RunFile>& files, const fs::path& dataDir) {
  for (const process::RunFile& output : files) {
    if (!output.output) continue;
    const fs::path folder = output.path.has_parent_path() ? output.path.parent_path() : fs::path(".");
    if (!process::SameFile(folder, dataDir)) continue;
    for (const process::RunFile& data : files) {
      if (data.output || Lowered(platform::Utf8Text(data.path.filename())) != Lowered(platform::Utf8Text(output.path.filename()))) continue;
      return output.role + " " + process::EscapedText(platform::Utf8Text(output.path)) + " would be the show's data file " +
             process::EscapedText(platform::Utf8Text(data.path)) + " to the emulated DOS, which does not tell the case of names "
             "apart; give it another name";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ExistingOutput(const run::ShowOptions& options) {
  if (options.force) return std::nullopt;
  if (options.video && IsFileToReplace(*options.video)) {
    return process::EscapedText(platform::Utf8Text(*options.video)) + " exists; --force replaces it";
  }
  if (options.cardTrace && IsFileToReplace(*options.cardTrace)) {
    return process::EscapedText(platform::Utf8Text(*options.cardTrace)) + " exists; --force replaces it";
  }
  if (options.recordDir) {
    for (const char* name : {"frames.tsv", "audio.wav", "console.txt", "frames"}) {
      if (Exists(*options.recordDir / name)) {
        return process::EscapedText(platform::Utf8Text(*options.recordDir)) + " holds an earlier run (" + name +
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
    if (Lowered(platform::Utf8Text(entry.path().filename())).starts_with("virdanix.")) {
      files.push_back({"the show's data file", entry.path(), false});
    }
  }
  if (options.video) files.push_back({"--video", *options.video, true});
  if (options.cardTrace) files.push_back({"--card-trace", *options.cardTrace, true});
  if (options.recordDir) {
    for (const char* name : {"frames.tsv", "audio.wav", "console.txt"}) {
      files.push_back({"the recorded run's", *options.recordDir / name, true});
    }
  }
  if (auto clash = process::ClashingFiles(files)) return clash;
  return DataFileForDos(files, dataDir);
}

}  // namespace virdanix::host::start
