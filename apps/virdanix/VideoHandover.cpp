#include "apps/virdanix/VideoHandover.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/process/ExitCodes.h"

namespace virdanix::app {

int HandOverToVideo(char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::filesystem::path program = self.parent_path() / "virdanix-video";
  std::string name = program.string();
  argv[0] = name.data();
  ::execv(name.c_str(), argv);
  std::cerr << "virdanix: cannot start " << program << " to make the video: " << std::strerror(errno) << "\n";
  return host::kExitFailed;
}

}  // namespace virdanix::app
