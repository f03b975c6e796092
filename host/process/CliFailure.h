#pragma once
// CLI11's complaint about a command line, as one line that names the program like every other message.
#include <CLI/CLI.hpp>

#include <string>

namespace virdanix::host::process {

inline std::string CliFailureLine(const CLI::App* app, const CLI::Error& error) {
  return app->get_name() + ": " + error.what() + " (see --help)\n";
}

}  // namespace virdanix::host::process
