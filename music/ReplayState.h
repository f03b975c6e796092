#pragma once
// Everything tick work reads and writes: the module, the song and clock variables, the channels.
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "machine/Pc.h"
#include "music/ChannelState.h"
#include "music/ModuleInfo.h"
#include "music/PeriodTables.h"
#include "music/ReplayRules.h"
#include "music/VolumeTables.h"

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
  uint32_t rowsRead = 0;
  uint16_t lastRow = 0;          // row number read last
  uint16_t lastRowPosition = 0;  // and its order position
  uint32_t patternBase = 0;   // first byte of the pattern playing

  // Tracker rules only: the row reader's flow, as the 4-channel tracker keeps it.
  uint16_t tick = 0;              // ticks since the row was read, 0 on its own tick
  uint8_t patternDelay = 0;       // rows of delay asked for on the row being read
  uint8_t patternDelayLeft = 0;   // repeats of the row still to come
  bool loopBack = false;          // a pattern loop goes back to `BreakRow` of this pattern
  bool positionChange = false;    // a jump or break: the next row comes from the next position
  uint8_t pendingTempo = 0;       // a tempo set on a row, taken on the row's next tick
};

struct ReplayClock {
  uint32_t TickStep = 0;
  uint32_t TickAccumulator = 0;
  uint16_t MsSinceTick = 0;
  uint16_t BiosChainCountdown = 0;
  uint16_t sinceVoiceStage = 0;  // interrupts since the voice stage last ran (tracker rules' pitch)
  machine::FarPtr OldTimerVector;
};

struct ReplayState {
  ReplayRules rules = ReplayRules::kIntro;
  ModuleInfo module;
  SongVariables song;
  ReplayClock clock;
  std::array<ChannelState, kMaxChannels> channels{};
  PeriodFreqTableType PeriodFreqTable{};
  TrackerPitchTableType TrackerPitchTable{};
  std::vector<uint32_t> invertAt;  // tracker rules: card addresses whose byte the invert loop flips next

  uint16_t FrequencyOf(uint16_t period) const {
    if (rules == ReplayRules::kIntro) return PeriodFreqTable[period];
    return NearestFrequency(TrackerPitchTable[period & kTrackerPeriodMask]);
  }
  // Tracker rules: the channel sounds this period from the next voice stage on.
  void TrackerSound(ChannelState& c, uint16_t period) const {
    c.tracker.pitch = TrackerPitchTable[period & kTrackerPeriodMask];
    c.frequency = NearestFrequency(c.tracker.pitch);
  }
  // Tracker rules, with a voice to spare for every channel among those set up: a note's predecessor
  // fades out on its channel's fade voice, the channel's number plus the channel count.
  bool FadeVoices() const { return rules == ReplayRules::kTracker && 2u * module.ChannelCount <= kSetUpVoices; }
  // The card voices that sound the channels of a mask (bit n for channel n): with fade voices, two each.
  uint32_t VoicesOfChannels(uint32_t mask) const {
    return FadeVoices() ? mask | mask << module.ChannelCount : mask;
  }
  // The card's volume value for a channel's volume.
  uint16_t CardVolumeOf(uint16_t v) const {
    if (rules == ReplayRules::kIntro) return CardVolume(v, module.VolumeScale);
    return TrackerVolumeTable()[std::min(v, kTrackerFullVolume)];
  }
};

}  // namespace virdanix::music
