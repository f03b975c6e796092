#pragma once
// The folder that serves as the DOS current directory: where the show finds virdanix.001 to .003.
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace virdanix::host {

// True when the folder holds all three data files.
bool HoldsDataFiles(const std::filesystem::path& folder);

// The folder the user named, else the first candidate that holds the data files, else the fallback
// (where the show then names the files it misses).
std::filesystem::path ChooseDataDir(const std::optional<std::filesystem::path>& named,
                                    std::span<const std::filesystem::path> candidates,
                                    const std::filesystem::path& fallback);

// The folder of the running program, as the system says (/proc/self/exe); nothing where it cannot say.
std::optional<std::filesystem::path> ProgramFolder();

// `relative` taken from the folder of the running program, so that a program finds what was installed or
// built beside it wherever that tree was put.
std::filesystem::path BesideProgram(const std::filesystem::path& relative);

// When the current folder holds some of the data files but the show takes them from another folder,
// a line that says which folder is used and why; otherwise nothing, as there is nothing to wonder about.
std::optional<std::string> DataDirNote(const std::filesystem::path& current, const std::filesystem::path& chosen);

}  // namespace virdanix::host
