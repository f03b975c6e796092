// virdanix: the intro in a window, or recorded in virtual time with --record, or made into a video.
#include <iostream>

#include "apps/virdanix/VideoHandover.h"
#include "host/live/LiveRun.h"
#include "host/process/StandardStreams.h"
#include "host/process/StopSignals.h"
#include "host/record/RecordedRun.h"
#include "host/start/ShowStart.h"

int main(int argc, char** argv) {
  using namespace virdanix;
  host::process::OpenClosedStandardStreams();
  const host::start::CommandLine commandLine = host::start::ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (commandLine.exitCode) return *commandLine.exitCode;
  const host::process::StopSignals stopSignals;
  if (commandLine.options.video) return app::HandOverToVideo(argv);
  const host::start::ShowStart start = host::start::StartShow(commandLine.options);
  if (start.exitCode) return *start.exitCode;
  if (start.options.recordDir) return host::record::RunRecorded(start.options, start.dataDir, std::cout, std::cerr);
  return host::live::RunLive(start.options, start.dataDir, std::cout, std::cerr);
}
