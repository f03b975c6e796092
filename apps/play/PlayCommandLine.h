#pragma once
// The command line of virdanix-play.
#include <iosfwd>
#include <optional>

#include "player/PlayOptions.h"

namespace virdanix::player {

struct PlayCommandLine {
  PlayOptions options;
  std::optional<int> exitCode;  // set when the program is to end at once (help, version, bad options)
};

PlayCommandLine ParsePlayCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace virdanix::player
