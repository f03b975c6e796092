#pragma once
// `virdanix` without --record: the show in a window, with sound, until the program ends.
#include <filesystem>
#include <iosfwd>

#include "host/run/ShowOptions.h"

namespace virdanix::host::live {

// Runs the show; when the window has closed, prints the end screen on `out`. Returns the program's
// return code (0 when the user ends it before it looks at Escape).
int RunLive(const run::ShowOptions& options, const std::filesystem::path& dataDir, std::ostream& out,
            std::ostream& err);

}  // namespace virdanix::host::live
