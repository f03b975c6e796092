/*
 * Parses a tool's command line, runs its work and turns failures into exit codes.
 */
#include "ToolMain.h"

#include <cstdio>
#include <exception>
#include <iostream>

#include "host/process/CliFailure.h"

namespace virdanix::tools::visuals {

int RunTool(CLI::App& app, const std::function<int()>& run, int argc, char** argv) {
  app.failure_message(host::process::CliFailureLine);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit() returns 0 for --help, which CLI11 raises as a ParseError.
    return app.exit(e, std::cout, std::cerr) == 0 ? 0 : 2;
  }
  try {
    return run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), e.what());
    return 1;
  }
}

}  // namespace virdanix::tools::visuals
