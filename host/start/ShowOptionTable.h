#pragma once
// The show's options, one row each: the parser reads the command line by them, and the manual page's
// OPTIONS and the bash completion are made from them.
#include "host/options/OptionTable.h"
#include "host/run/ShowOptions.h"

namespace virdanix::host::start {

options::Table<run::ShowOptions> ShowOptionTable();

}  // namespace virdanix::host::start
