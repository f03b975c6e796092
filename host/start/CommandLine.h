#pragma once
// The virdanix command line: a live show in a window, or a recorded run or a video in virtual time.
#include <iosfwd>
#include <optional>

#include "host/run/ShowOptions.h"

namespace virdanix::host::start {

struct CommandLine {
  run::ShowOptions options;
  // Set when the process should end now: 0 after --help or --version, 2 for a bad command line.
  std::optional<int> exitCode;
};

// Help and version go to `out`; a bad command line gets one clear message on `err`.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace virdanix::host::start
