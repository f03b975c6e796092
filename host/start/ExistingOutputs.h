#pragma once
// A run of the show replaces no earlier output without --force: a video, a card trace, or a record
// folder that holds an earlier run.
#include <optional>
#include <string>

#include "host/run/ShowOptions.h"

namespace virdanix::host::start {

// The line that says what exists (without the program's name), nothing when the run may write.
std::optional<std::string> ExistingOutput(const run::ShowOptions& options);

}  // namespace virdanix::host::start
