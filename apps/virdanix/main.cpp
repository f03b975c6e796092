// virdanix: the intro in a window, or recorded in virtual time with --record, or made into a video.
#include <iostream>

#include "apps/virdanix/VideoHandover.h"
#include "host/live/LiveRun.h"
#include "host/record/RecordedRun.h"
#include "host/start/ShowProcess.h"

int main(int argc, char** argv) {
  using namespace virdanix;
  return host::start::RunShowProcess(
      argc, argv,
      [argc, argv](const host::run::ShowOptions& options) -> std::optional<int> {
        if (options.video) return app::HandOverToVideo(argc, argv);
        return std::nullopt;
      },
      [](const host::start::ShowStart& start) {
        if (start.options.recordDir)
          return host::record::RunRecorded(start.options, start.dataDir, std::cout, std::cerr);
        return host::live::RunLive(start.options, start.dataDir, std::cout, std::cerr);
      });
}
