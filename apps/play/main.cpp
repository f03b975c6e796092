// virdanix-play: any MOD module through the intro's loader, replay engine and emulated sound card.
#include <iostream>

#include "host/process/ExitCodes.h"
#include "host/process/StandardStreams.h"
#include "host/process/StopSignals.h"
#include "player/Player.h"
#include "player/start/PlayCommandLine.h"

int main(int argc, char** argv) {
  using namespace virdanix::player;
  virdanix::host::process::OpenClosedStandardStreams();
  const start::PlayCommandLine commandLine = start::ParsePlayCommandLine(argc, argv, std::cout, std::cerr);
  if (commandLine.exitCode) return *commandLine.exitCode;
  const virdanix::host::process::StopSignals stopSignals;
  const int code = PlayAll(commandLine.options, std::cout, std::cerr, stopSignals.Requested());
  return stopSignals.Requested() ? virdanix::host::process::ExitForSignal(stopSignals.Signal()) : code;
}
