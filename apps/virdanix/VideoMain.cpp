// virdanix-video: the show made into a video in virtual time; virdanix --video hands over to it.
#include <iostream>

#include "apps/virdanix/ShowStart.h"
#include "host/video/VideoRun.h"

int main(int argc, char** argv) {
  using namespace virdanix;
  const host::CommandLine commandLine = host::ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (commandLine.exitCode) return *commandLine.exitCode;
  if (!commandLine.options.video) {
    std::cerr << "virdanix-video: makes videos only: give --video FILE\n";
    return 2;
  }
  const app::ShowStart start = app::StartShow(commandLine.options);
  if (start.exitCode) return *start.exitCode;
  return host::video::RunVideo(start.options, start.dataDir, std::cout, std::cerr);
}
