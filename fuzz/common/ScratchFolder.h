#pragma once
// A folder of this fuzzer process for the files a run hands to the code under test, in memory where
// the system has a memory file system, removed when the process ends.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace virdanix::fuzz {

const std::filesystem::path& ScratchFolder();

// Writes the bytes to a file of the folder, replacing one of the same name; returns its path.
std::filesystem::path PutScratchFile(std::string_view name, std::span<const uint8_t> bytes);

}  // namespace virdanix::fuzz
