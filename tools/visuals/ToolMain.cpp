#include "ToolMain.h"

#include <cstdio>
#include <exception>

namespace virdanix::tools {

int RunTool(const char* name, int (*run)(int, char**), int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }
}

}  // namespace virdanix::tools
