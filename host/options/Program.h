#pragma once
// A program's command line: what --help says around the options, and what reading it gives main.
#include <optional>
#include <string>

namespace virdanix::host::options {

// The program as --help introduces it.
struct Program {
  std::string name;
  std::string description;  // above the options
  std::string footer;       // below them
};

template <class Options>
struct CommandLine {
  Options options;
  // Set when the process should end now: 0 after --help or --version, process::kExitUsage for a bad
  // command line.
  std::optional<int> exitCode;
};

}  // namespace virdanix::host::options
