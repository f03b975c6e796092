#pragma once
// `virdanix` without --record: the show in a window, with sound, until the program ends.
#include <filesystem>
#include <iosfwd>

#include "host/CommandLine.h"

namespace virdanix::host {

// Exit code when no window can be opened, and when the card trace cannot be written.
inline constexpr int kExitNoDisplay = 1;
inline constexpr int kExitFailed = 4;

// Runs the show; when the window has closed, prints the end screen on `out`. Returns the program's
// return code (0 when the user ends it before it looks at Escape).
int RunLive(const Options& options, const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

}  // namespace virdanix::host
