// virdanix: the intro in a window, or recorded in virtual time with --record, or made into a video.
#include <iostream>

#include "apps/virdanix/ShowStart.h"
#include "apps/virdanix/VideoHandover.h"
#include "host/LiveRun.h"
#include "host/Recorder.h"

int main(int argc, char** argv) {
  using namespace virdanix;
  const host::CommandLine commandLine = host::ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (commandLine.exitCode) return *commandLine.exitCode;
  if (commandLine.options.video) return app::HandOverToVideo(argv);
  const app::ShowStart start = app::StartShow(commandLine.options);
  if (start.exitCode) return *start.exitCode;
  if (start.options.recordDir) return host::RunRecorded(start.options, start.dataDir, std::cout, std::cerr);
  return host::RunLive(start.options, start.dataDir, std::cout, std::cerr);
}
