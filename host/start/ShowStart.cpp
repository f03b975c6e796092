#include "host/start/ShowStart.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "host/output/TerminalScreen.h"
#include "host/process/EchoedText.h"
#include "host/process/ExitCodes.h"
#include "host/start/DataDir.h"
#include "host/start/ExistingOutputs.h"
#include "host/start/ModuleCheck.h"

namespace virdanix::host {

ShowStart StartShow(host::Options options) {
  using namespace virdanix::host;
  options.plain = ChooseTextStyle(options.plain, isatty(STDOUT_FILENO) != 0, std::getenv("NO_COLOR")) == TextStyle::kPlain;

  std::error_code error;
  // Both taken from where the program is, so that an installed tree can be put under any prefix;
  // the installed one first, as the build's path seen from an installed program points anywhere.
  // Without the files, the show names those it misses in the build's folder in a build, else in
  // the installed one.
  const std::filesystem::path installed = BesideProgram(VIRDANIX_INSTALLED_DATA_DIR);
  const std::filesystem::path built = BesideProgram(VIRDANIX_BUILT_DATA_DIR);
  const std::filesystem::path candidates[] = {std::filesystem::current_path(error), installed, built};
  const std::filesystem::path dataDir =
      ChooseDataDir(options.dataDir, candidates, std::filesystem::is_directory(built, error) ? built : installed);
  if (!std::filesystem::is_directory(dataDir, error)) {
    std::cerr << "virdanix: the data folder " << EscapedText(dataDir.string()) << " does not exist (see --data)\n";
    ShowStart failed;
    failed.exitCode = kExitUsage;
    return failed;
  }
  if (!options.dataDir) {
    if (const auto note = DataDirNote(candidates[0], dataDir)) std::cerr << "virdanix: " << *note << "\n";
  }
  if (const auto clash = ClashingOutput(options, dataDir)) {
    std::cerr << "virdanix: " << *clash << "\n";
    ShowStart refused;
    refused.exitCode = kExitUsage;
    return refused;
  }
  if (const auto existing = ExistingOutput(options)) {
    std::cerr << "virdanix: " << *existing << "\n";
    ShowStart refused;
    refused.exitCode = kExitUsage;
    return refused;
  }
  if (const auto problem = CheckModuleFile(dataDir)) std::cerr << "virdanix: " << *problem << "\n";
  ShowStart start;
  start.options = options;
  start.dataDir = dataDir;
  return start;
}

}  // namespace virdanix::host
