#pragma once
// The effects' work on the row's own tick, picked by command (or by E sub-command).
#include <array>
#include <cstdint>

#include "music/ReplayState.h"

namespace virdanix::music {

using RowHandler = void (*)(ReplayState& state, ChannelState& c, uint8_t p);

// Indexed by the cell's command; the handler gets the whole parameter.
extern const std::array<RowHandler, 16> RowEffectTable;
// Indexed by the high nibble of an E command's parameter; the handler gets the low nibble.
extern const std::array<RowHandler, 16> RowExtendedTable;

// 2^32 / 1000 of a tick per interrupt for each of `rate` ticks per second.
uint32_t TickStepForRate(uint16_t rate);

}  // namespace virdanix::music
