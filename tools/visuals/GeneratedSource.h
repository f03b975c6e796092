#pragma once
// The files the tools leave behind: raw data files and C++ sources of the built-in tables.
#include <cstdint>
#include <span>
#include <string>

namespace virdanix::tools::visuals {

// Writes `bytes` to `path` as they are. Throws std::runtime_error on failure.
void WriteBinaryFile(const std::string& path, std::span<const uint8_t> bytes);

// Writes a C++ source that defines `virdanix::content::<name>` (declared in content/Content.h) as a
// std::array of the given bytes. `origin` names the tool and source file, for the reader.
void WriteArraySource(const std::string& path, const std::string& origin, const std::string& name,
                      std::span<const uint8_t> bytes);

}  // namespace virdanix::tools::visuals
