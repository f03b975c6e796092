#pragma once
// The steps virdanix and virdanix-video both take around a run.
#include <functional>
#include <optional>

#include "host/start/ShowStart.h"

namespace virdanix::host::start {

// Opens the standard streams, reads the command line, catches the stop signals for the rest of the
// process, lets `handOver` end the program before the show starts (a run made by another program, or
// one this program does not make), starts the show and gives it to `run`. Returns the exit code.
int RunShowProcess(int argc, char** argv, const std::function<std::optional<int>(const run::ShowOptions&)>& handOver,
                   const std::function<int(const ShowStart&)>& run);

}  // namespace virdanix::host::start
