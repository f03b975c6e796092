#pragma once
// Tracker rules: the effects as the 4-channel Amiga tracker runs them (and, for modules written with a
// PC tracker, with its wider periods and its panning). The row's own tick runs the row table, every
// other tick (and each repeat of a delayed row) the tick table; E commands go through one table on
// both, each handler checking the tick it acts on, as the tracker does.
#include <array>
#include <cstdint>

#include "music/ReplayState.h"

namespace virdanix::music {

using TrackerHandler = void (*)(ReplayState& state, ChannelState& c, uint8_t p);

extern const std::array<TrackerHandler, 16> TrackerRowTable;       // by command, the row's own tick
extern const std::array<TrackerHandler, 16> TrackerTickTable;      // by command, the other ticks
extern const std::array<TrackerHandler, 16> TrackerExtendedTable;  // by E sub-command, both

// Where a note of this cell period sounds with the channel's finetune.
uint16_t TrackerNotePeriod(const ReplayState& state, const ChannelState& c, uint16_t cellPeriod);
// The cell's note as the tone portamento's target (the tracker looks it up in the finetune's own row).
void TrackerSetPortamentoTarget(const ReplayState& state, ChannelState& c, uint16_t cellPeriod);
// Effect 9: moves the note's start on (and, in the Amiga tracker, again after the note has started).
void TrackerSampleOffset(ReplayState& state, ChannelState& c, uint8_t p);
// Restarts the channel's note from its start on this tick, at its period.
void TrackerRetrigger(const ReplayState& state, ChannelState& c);
// Effect E5.
void TrackerSetFinetune(ReplayState& state, ChannelState& c, uint8_t x);
// The invert loop's step, every tick.
void TrackerInvertLoop(ReplayState& state, ChannelState& c);

// Ticks per second of a tempo: 2 x BPM / 5, as 2^32nds of a tick per timer interrupt.
uint32_t TrackerTickStep(uint16_t bpm);

}  // namespace virdanix::music
