// Any bytes as a module file, through the loader alone, many times faster than with the replay: what it
// leaves must hold together. Every loop lies within its sample, and the samples lie one after another
// in the card's memory, each with the one byte the card interpolates towards after it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "fuzz/module/FuzzMachine.h"
#include "fuzz/module/FuzzedModule.h"
#include "music/Music.h"

namespace {

using virdanix::music::Instrument;

bool HoldsTogether(const Instrument& instrument, uint32_t nextFree) {
  constexpr uint32_t kDramBytes = 1u << 20;
  if (instrument.LoopStart + uint32_t{instrument.LoopLength} > instrument.SampleLength) return false;
  if (instrument.SampleLength == 0) return true;
  return instrument.DramAddress >= nextFree &&
         instrument.DramAddress + uint32_t{instrument.SampleLength} < kDramBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace virdanix;
  machine::Pc& pc = fuzz::FuzzMachine::Reset();
  const uint16_t gusBasePort = 0x220;
  music::Music player(pc, gusBasePort);
  fuzz::LoadFuzzedModule(player, std::span(data, size));
  // Samples follow each other in the card's memory, each with one byte after it.
  uint32_t nextFree = 0;
  for (const Instrument& instrument : player.State().module.Instruments) {
    if (!HoldsTogether(instrument, nextFree)) std::abort();
    if (instrument.SampleLength > 0) nextFree = instrument.DramAddress + instrument.SampleLength + 1;
  }
  return 0;
}
