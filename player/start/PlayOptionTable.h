#pragma once
// The player's options, one row each: the parser reads the command line by them, and the manual page's
// OPTIONS and the bash completion are made from them.
#include "host/options/OptionTable.h"
#include "player/PlayOptions.h"

namespace virdanix::player::start {

host::options::Table<PlayOptions> PlayOptionTable();

}  // namespace virdanix::player::start
