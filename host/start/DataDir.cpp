/*
 * Chooses the folder that serves as the show's DOS current directory. A folder the user named wins
 * outright; otherwise the first candidate with all three data files as regular files is taken, and
 * otherwise the fallback. DataDirNote explains the choice only when the current folder holds some
 * of the files but was not chosen.
 */
#include "host/start/DataDir.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/Program.h"
#include "platform/Utf8Names.h"

namespace virdanix::host::start {
namespace {

constexpr std::array<const char*, 3> kDataFiles = {"virdanix.001", "virdanix.002", "virdanix.003"};

std::vector<std::string> DataFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> present;
  std::error_code error;
  for (const char* name : kDataFiles) {
    // With the error_code form, a folder that cannot be read counts as holding none rather than
    // throwing; links to regular files count.
    if (std::filesystem::is_regular_file(folder / name, error)) present.emplace_back(name);
  }
  return present;
}

}  // namespace

bool HoldsDataFiles(const std::filesystem::path& folder) { return DataFilesIn(folder).size() == kDataFiles.size(); }

std::filesystem::path ChooseDataDir(const std::optional<std::filesystem::path>& named,
                                    std::span<const std::filesystem::path> candidates,
                                    const std::filesystem::path& fallback) {
  if (named) return *named;
  const auto found = std::ranges::find_if(candidates, HoldsDataFiles);
  if (found != candidates.end()) return *found;
  return fallback;
}

std::optional<std::filesystem::path> ProgramFolder() {
  const std::filesystem::path program = platform::ProgramPath();
  // A relative or empty answer gives nothing, so no folder is made up relative to the current one.
  if (!program.is_absolute()) return std::nullopt;
  return program.parent_path();
}

std::filesystem::path BesideProgram(const std::filesystem::path& relative) {
  // Without a program folder, `relative` stays relative to the current folder.
  return (ProgramFolder().value_or("") / relative).lexically_normal();
}

std::optional<std::string> DataDirNote(const std::filesystem::path& current, const std::filesystem::path& chosen) {
  std::error_code error;
  if (std::filesystem::equivalent(current, chosen, error)) return std::nullopt;
  const std::vector<std::string> here = DataFilesIn(current);
  if (here.empty()) return std::nullopt;
  std::string note = "the current folder holds only " + here.front();
  // Names come in kDataFiles order: {virdanix.001, virdanix.003} reads "virdanix.001 and
  // virdanix.003".
  for (size_t k = 1; k < here.size(); ++k) note += (k + 1 == here.size() ? " and " : ", ") + here[k];
  note += " of the three data files, so all three are taken from " + platform::Utf8Text(chosen);
  if (!HoldsDataFiles(chosen)) note += ", which does not hold them all either";
  return note + " (--data names the folder to use)";
}

}  // namespace virdanix::host::start
