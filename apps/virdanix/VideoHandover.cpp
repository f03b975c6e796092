#include "apps/virdanix/VideoHandover.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/process/ExitCodes.h"
#include "host/start/DataDir.h"
#include "platform/Program.h"

namespace virdanix::app {

namespace {

// Beside this program, else where the package puts it: never a name the current folder could answer.
std::filesystem::path VideoProgram() {
  const auto folder = host::start::ProgramFolder();
  return folder ? *folder / "virdanix-video" : std::filesystem::path(VIRDANIX_INSTALLED_VIDEO_PROGRAM);
}

}  // namespace

int HandOverToVideo(char** argv) {
  const std::filesystem::path program = VideoProgram();
  std::string name = program.string();
  argv[0] = name.data();
  platform::HandOver(program, argv);
  if (errno == ENOENT) {
    std::cerr << "virdanix: videos are made by virdanix-video, which is not installed (no " << program
              << "): install the virdanix-video package, or in a build folder build it"
              << " (cmake --build BUILD_DIR --target virdanix-video)\n";
  } else {
    std::cerr << "virdanix: cannot start " << program << " to make the video: " << std::strerror(errno) << "\n";
  }
  return host::process::kExitFailed;
}

}  // namespace virdanix::app
