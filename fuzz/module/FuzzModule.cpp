// Any bytes as a module file: the loader and a few seconds of replay must stay inside their memory,
// never hang and never crash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/module/FuzzMachine.h"
#include "fuzz/module/FuzzedModule.h"
#include "machine/Timeline.h"
#include "music/Music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace virdanix;
  machine::Pc& pc = fuzz::FuzzMachine::Reset();
  const uint16_t gusBasePort = 0x220;
  music::Music player(pc, gusBasePort);
  fuzz::LoadFuzzedModule(player, std::span(data, size));
  player.StartReplay();
  // Three seconds of the replay's interrupts, straight, then a short stretch on the timeline so that
  // the card also plays what the replay set up. Mixing every frame of the three seconds would cost
  // the fuzzer most of its runs.
  for (int interrupt = 0; interrupt < 3000; ++interrupt) player.TimerHandler();
  pc.timeline().AdvanceTo(pc.timeline().Now() + machine::kTicksPerSecond / 5);
  player.StopReplay();
  return 0;
}
