#pragma once
// The folder that serves as the DOS current directory: where the show finds virdanix.001 to .003.
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace virdanix::host::start {

// The show opens its three data files by name from the DOS current directory, so a folder serves it
// only when it holds all three.
bool HoldsDataFiles(const std::filesystem::path& folder);

// A folder the user named is taken as it is, so that the show itself names what it misses there;
// the candidates come in the order they are preferred, and the fallback is where a show that finds
// its files nowhere says which it misses.
std::filesystem::path ChooseDataDir(const std::optional<std::filesystem::path>& named,
                                    std::span<const std::filesystem::path> candidates,
                                    const std::filesystem::path& fallback);

// The folder of the running program, as the system says (/proc/self/exe); nothing where it cannot say.
std::optional<std::filesystem::path> ProgramFolder();

// `relative` taken from the folder of the running program, so that a program finds what was installed or
// built beside it wherever that tree was put.
std::filesystem::path BesideProgram(const std::filesystem::path& relative);

// A user who sees some of the data files in the current folder would wonder why they are not used:
// the line that says which folder is used and why, only then.
std::optional<std::string> DataDirNote(const std::filesystem::path& current, const std::filesystem::path& chosen);

}  // namespace virdanix::host::start
