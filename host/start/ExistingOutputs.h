#pragma once
// A run of the show replaces no earlier output without --force: a video, a card trace, or a record
// folder that holds an earlier run; and never, --force or not, one of the show's data files (in any
// case of its name, as the emulated DOS reads names) or another output of the same run.
#include <filesystem>
#include <optional>
#include <string>

#include "host/run/ShowOptions.h"

namespace virdanix::host::start {

// The line that says what exists (without the program's name), nothing when the run may write.
std::optional<std::string> ExistingOutput(const run::ShowOptions& options);

// The line that names an output that is a data file in `dataDir` (or would be one to the emulated DOS)
// or another output, nothing when every output is a file of its own.
std::optional<std::string> ClashingOutput(const run::ShowOptions& options, const std::filesystem::path& dataDir);

}  // namespace virdanix::host::start
