// virdanix-video: the show made into a video in virtual time; virdanix --video hands over to it.
#include <iostream>

#include "host/process/ExitCodes.h"
#include "host/process/StandardStreams.h"
#include "host/process/StopSignals.h"
#include "host/start/ShowStart.h"
#include "host/video/VideoRun.h"

int main(int argc, char** argv) {
  using namespace virdanix;
  host::process::OpenClosedStandardStreams();
  const host::start::CommandLine commandLine = host::start::ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (commandLine.exitCode) return *commandLine.exitCode;
  const host::process::StopSignals stopSignals;
  if (!commandLine.options.video) {
    std::cerr << "virdanix-video: makes videos only: give --video FILE\n";
    return host::process::kExitUsage;
  }
  const host::start::ShowStart start = host::start::StartShow(commandLine.options);
  if (start.exitCode) return *start.exitCode;
  return host::video::RunVideo(start.options, start.dataDir, std::cout, std::cerr);
}
