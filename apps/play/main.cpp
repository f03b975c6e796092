// virdanix-play: any MOD module through the intro's loader, replay engine and emulated sound card.
#include <atomic>
#include <csignal>
#include <iostream>

#include "PlayCommandLine.h"
#include "player/Player.h"

namespace {

std::atomic<bool> gStopRequested{false};
std::atomic<int> gStopSignal{0};

extern "C" void OnStopSignal(int signal) {
  gStopSignal = signal;
  gStopRequested = true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace virdanix::play;
  const PlayCommandLine commandLine = ParsePlayCommandLine(argc, argv, std::cout, std::cerr);
  if (commandLine.exitCode) return *commandLine.exitCode;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  const int code = PlayAll(commandLine.options, std::cout, std::cerr, gStopRequested);
  // Stopped, the exit code tells by which signal, as a shell reports it.
  return gStopRequested ? 128 + gStopSignal : code;
}
