#pragma once
// Reading a row: walking the order table and decoding a pattern cell into its channel.
#include <array>
#include <cstdint>

#include "music/ReplayState.h"

namespace virdanix::music {

using Cell = std::array<uint8_t, 4>;

// Moves `RowPointer` to the next pattern in the order, starting at `BreakRow`.
void StartNextPattern(ReplayState& state);

// Decodes one cell into channel c and runs its row-start effect.
void DecodeCell(ReplayState& state, ChannelState& c, const Cell& cell);

}  // namespace virdanix::music
