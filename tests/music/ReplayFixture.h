#pragma once
// A replay state with a small module in it, and cells built from their parts: tick work needs no machine.
#include <cstdint>
#include <vector>

#include "music/ReplayState.h"
#include "music/RowProcessing.h"
#include "music/TickEffects.h"

namespace virdanix::music::testing {

inline Cell MakeCell(uint8_t instrument, uint16_t period, uint8_t command, uint8_t parameter) {
  return {static_cast<uint8_t>((instrument & 0xF0u) | ((period >> 8) & 0x0Fu)), static_cast<uint8_t>(period & 0xFFu),
          static_cast<uint8_t>(((instrument & 0x0Fu) << 4) | (command & 0x0Fu)), parameter};
}

// Instrument 1: 2000 bytes at card address 1000, volume 40, no loop. Instrument 2: 1000 bytes at 3001,
// volume 64, finetune -8, looping from 100 for 200. Instrument 3: no sample data.
inline ReplayState MakeReplayState() {
  ReplayState state;
  state.PeriodFreqTable = BuildPeriodFreqTable();
  state.song = {.Speed = 6, .TickCountdown = 1, .PatternRow = 64, .OrderPosition = 0};
  state.module.Instruments[0] = {.DramAddress = 1000, .SampleLength = 2000, .DefaultVolume = 40};
  state.module.Instruments[1] = {.DramAddress = 3001, .SampleLength = 1000, .DefaultVolume = 64, .Finetune = 8,
                                 .LoopStart = 100, .LoopLength = 200};
  state.module.Instruments[2] = {.DefaultVolume = 50};
  return state;
}

// Decodes the cell on its row's tick and runs the row's other ticks; the frequency after each tick.
inline std::vector<uint16_t> PlayRow(ReplayState& state, ChannelState& c, const Cell& cell) {
  DecodeCell(state, c, cell);
  std::vector<uint16_t> frequencies = {c.frequency};
  for (uint16_t tick = 1; tick < state.song.Speed; ++tick) {
    EffectTick(state);
    frequencies.push_back(c.frequency);
  }
  return frequencies;
}

}  // namespace virdanix::music::testing
