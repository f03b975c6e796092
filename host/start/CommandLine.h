#pragma once
// The virdanix command line: a live show in a window, or a recorded run or a video in virtual time.
#include <iosfwd>

#include "host/options/Program.h"
#include "host/run/ShowOptions.h"

namespace virdanix::host::start {

using CommandLine = options::CommandLine<run::ShowOptions>;

// What --help says around the options.
options::Program ShowProgram();

// Help and version go to `out`; a bad command line gets one clear message on `err`.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace virdanix::host::start
