#pragma once
// What the show's programs do before a run, once the command line is read: choose the text style
// and the data folder, and say what is amiss with the data there.
#include <filesystem>
#include <optional>

#include "host/start/CommandLine.h"

namespace virdanix::host::start {

struct ShowStart {
  std::optional<int> exitCode;  // set when the program ends here
  run::ShowOptions options;
  std::filesystem::path dataDir;
};

ShowStart StartShow(run::ShowOptions options);

}  // namespace virdanix::host::start
