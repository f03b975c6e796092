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

int HandOverToVideo(char** argv) {
  const std::filesystem::path program = host::BesideProgram("virdanix-video");
  std::string name = program.string();
  argv[0] = name.data();
  platform::HandOver(program, argv);
  std::cerr << "virdanix: cannot start " << program << " to make the video: " << std::strerror(errno) << "\n";
  return host::kExitFailed;
}

}  // namespace virdanix::app
