#pragma once
// CLI11's complaint about a command line, as one line that names the program like every other message;
// CLI11 quotes the user's words whole, so they are escaped and a long one is cut as in every message.
#include <CLI/CLI.hpp>

#include <string>

#include "host/process/EchoedText.h"

namespace virdanix::host::process {

// For an option that names a file or folder: an empty name names none, and would otherwise fail late
// (or be read as the current folder) instead of as the usage error it is.
inline const CLI::Validator kNamesAFile(
    [](const std::string& name) { return name.empty() ? std::string("an empty name names no file") : std::string(); },
    "", "names a file");

inline std::string CliFailureLine(const CLI::App* app, const CLI::Error& error) {
  return CutLongWords(app->get_name() + ": " + EscapedText(error.what()) + " (see --help)\n");
}

}  // namespace virdanix::host::process
