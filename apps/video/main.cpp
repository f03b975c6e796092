// virdanix-video: the show made into a video in virtual time; virdanix --video hands over to it.
#include <iostream>

#include "host/process/ExitCodes.h"
#include "host/start/ShowProcess.h"
#include "host/video/VideoRun.h"

int main(int argc, char** argv) {
  using namespace virdanix;
  return host::start::RunShowProcess(
      argc, argv,
      [](const host::run::ShowOptions& options) -> std::optional<int> {
        if (options.video) return std::nullopt;
        std::cerr << "virdanix-video: makes videos only: give --video FILE\n";
        return host::process::kExitUsage;
      },
      [](const host::start::ShowStart& start) {
        return host::video::RunVideo(start.options, start.dataDir, std::cout, std::cerr);
      });
}
