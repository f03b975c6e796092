// virdanix-play: any MOD module through the intro's loader, replay engine and emulated sound card.
#include <atomic>
#include <csignal>
#include <iostream>

#include "PlayCommandLine.h"
#include "player/Player.h"

namespace {

std::atomic<bool> gStopRequested{false};

extern "C" void OnInterrupt(int) { gStopRequested = true; }

}  // namespace

int main(int argc, char** argv) {
  using namespace virdanix::play;
  const PlayCommandLine commandLine = ParsePlayCommandLine(argc, argv, std::cout, std::cerr);
  if (commandLine.exitCode) return *commandLine.exitCode;
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  return PlayAll(commandLine.options, std::cout, std::cerr, gStopRequested);
}
