#include "apps/virdanix/VideoHandover.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include "host/process/ExitCodes.h"
#include "host/start/DataDir.h"
#include "platform/Program.h"
#include "platform/Utf8Names.h"

namespace virdanix::app {

namespace {

// Beside this program, else where the package puts it: never a name the current folder could answer.
std::filesystem::path VideoProgram() {
  const auto folder = host::start::ProgramFolder();
  return folder ? *folder / "virdanix-video" : std::filesystem::path(VIRDANIX_INSTALLED_VIDEO_PROGRAM);
}

}  // namespace

int HandOverToVideo(int argc, const char* const* argv) {
  const std::filesystem::path program = VideoProgram();
  std::vector<std::string> arguments = platform::Utf8Arguments(argc, argv);
  arguments[0] = platform::Utf8Text(program);
  platform::HandOver(program, arguments);
  if (errno == ENOENT) {
    std::cerr << "virdanix: videos are made by virdanix-video, which is not installed (no " << std::quoted(platform::Utf8Text(program))
              << "): install the virdanix-video package, or in a build folder build it"
              << " (cmake --build BUILD_DIR --target virdanix-video)\n";
  } else {
    std::cerr << "virdanix: cannot start " << std::quoted(platform::Utf8Text(program)) << " to make the video: " << std::strerror(errno) << "\n";
  }
  return host::process::kExitFailed;
}

}  // namespace virdanix::app
