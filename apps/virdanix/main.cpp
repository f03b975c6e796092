// virdanix: the intro in a window, or recorded in virtual time with --record, or made into a video.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "host/CommandLine.h"
#include "host/DataDir.h"
#include "host/LiveRun.h"
#include "host/ModuleCheck.h"
#include "host/Recorder.h"
#include "host/TerminalScreen.h"
#include "host/video/VideoRun.h"

int main(int argc, char** argv) {
  using namespace virdanix::host;
  const CommandLine commandLine = ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (commandLine.exitCode) return *commandLine.exitCode;
  Options options = commandLine.options;
  options.plain = ChooseTextStyle(options.plain, isatty(STDOUT_FILENO) != 0, std::getenv("NO_COLOR")) == TextStyle::kPlain;

  std::error_code error;
  const std::filesystem::path candidates[] = {std::filesystem::current_path(error), VIRDANIX_DATA_DIR,
                                              VIRDANIX_INSTALLED_DATA_DIR};
  const std::filesystem::path dataDir = ChooseDataDir(options.dataDir, candidates, VIRDANIX_DATA_DIR);
  if (!std::filesystem::is_directory(dataDir, error)) {
    std::cerr << "virdanix: the data folder " << dataDir << " does not exist (see --data)\n";
    return 2;
  }
  if (!options.dataDir) {
    if (const auto note = DataDirNote(candidates[0], dataDir)) std::cerr << "virdanix: " << *note << "\n";
  }
  if (const auto problem = CheckModuleFile(dataDir)) std::cerr << "virdanix: " << *problem << "\n";

  if (options.video) return video::RunVideo(options, dataDir, std::cout, std::cerr);
  if (options.recordDir) return RunRecorded(options, dataDir, std::cout, std::cerr);
  return RunLive(options, dataDir, std::cout, std::cerr);
}
