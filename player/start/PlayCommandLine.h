#pragma once
// The command line of virdanix-play.
#include <iosfwd>

#include "host/options/Program.h"
#include "player/PlayOptions.h"

namespace virdanix::player::start {

using PlayCommandLine = host::options::CommandLine<PlayOptions>;

// What --help says around the options.
host::options::Program PlayProgram();

// Help and version go to `out`; a bad command line gets one clear message on `err`.
PlayCommandLine ParsePlayCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace virdanix::player::start
