/*
 * Runs the steps the show's programs share, in a fixed order, and returns the exit code of the
 * first step that ends the program: open the streams, parse, catch the stop signals, hand over,
 * start, and run.
 */
#include "host/start/ShowProcess.h"

#include <iostream>

#include "host/process/StandardStreams.h"
#include "host/process/StopSignals.h"
#include "host/start/CommandLine.h"

namespace virdanix::host::start {

int RunShowProcess(int argc, char** argv, const std::function<std::optional<int>(const run::ShowOptions&)>& handOver,
                   const std::function<int(const ShowStart&)>& run) {
  // Done before parsing, because the parser writes its output and errors to std::cout and
  // std::cerr.
  process::OpenClosedStandardStreams();
  const CommandLine commandLine = ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (commandLine.exitCode) return *commandLine.exitCode;
  const process::StopSignals stopSignals;
  if (const std::optional<int> handedOver = handOver(commandLine.options)) return *handedOver;
  const ShowStart start = StartShow(commandLine.options);
  if (start.exitCode) return *start.exitCode;
  return run(start);
}

}  // namespace virdanix::host::start
