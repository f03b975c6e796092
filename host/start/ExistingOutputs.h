#pragma once
// A run of the show replaces no earlier output without --force: a video, a card trace, or a record
// folder that holds an earlier run.
#include <optional>
#include <string>

#include "host/start/CommandLine.h"

namespace virdanix::host {

// The line that says what exists (without the program's name), nothing when the run may write.
std::optional<std::string> ExistingOutput(const Options& options);

}  // namespace virdanix::host
