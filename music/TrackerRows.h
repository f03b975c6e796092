#pragma once
// Tracker rules: reading a row's cells and the row reader's flow around them (pattern delay, pattern
// loop, jumps and breaks as the 4-channel tracker orders them).
#include "music/ReplayState.h"
#include "music/RowProcessing.h"

namespace virdanix::music {

// Decodes one cell into channel c as the tracker does on the row's own tick, effects included.
void TrackerPlayCell(ReplayState& state, ChannelState& c, const Cell& cell);

// One tick that reads no row (or repeats a delayed one): every channel's effects.
void TrackerEffectTick(ReplayState& state);

// After a row's own tick: the next row, repeating the row for a pattern delay, going back for a
// pattern loop, or on to the next position after the pattern's end, a jump or a break.
void TrackerEndRow(ReplayState& state);

}  // namespace virdanix::music
