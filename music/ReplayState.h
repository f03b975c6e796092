#pragma once
// Everything tick work reads and writes: the module, the song and clock variables, the channels.
#include <array>
#include <cstdint>

#include "machine/Pc.h"
#include "music/ChannelState.h"
#include "music/ModuleInfo.h"
#include "music/PeriodTables.h"

namespace virdanix::music {

struct SongVariables {
  uint16_t Speed = 0;
  uint16_t TickCountdown = 0;
  uint16_t PatternRow = 0;
  uint16_t OrderPosition = 0;
  uint16_t BreakRow = 0;
  uint32_t RowPointer = 0;  // byte position in `PatternMemory`
  // For players: patterns begun, and how often the song went back after its first pattern, by the
  // restart rule or by a jump to the position playing or an earlier one (the end of one pass).
  uint32_t patternsStarted = 0;
  uint32_t orderWraps = 0;
  uint16_t lastPlayedPosition = 0;
};

struct ReplayClock {
  uint32_t TickStep = 0;
  uint32_t TickAccumulator = 0;
  uint16_t MsSinceTick = 0;
  uint16_t BiosChainCountdown = 0;
  machine::FarPtr OldTimerVector;
};

struct ReplayState {
  ModuleInfo module;
  SongVariables song;
  ReplayClock clock;
  std::array<ChannelState, kMaxChannels> channels{};
  PeriodFreqTableType PeriodFreqTable{};

  uint16_t FrequencyOf(uint16_t period) const { return PeriodFreqTable[period]; }
};

}  // namespace virdanix::music
