#pragma once
// The effects' work on the ticks between two rows.
#include <array>
#include <cstdint>

#include "music/ReplayState.h"

namespace virdanix::music {

using TickHandler = void (*)(ReplayState& state, ChannelState& c, uint8_t p);

// Indexed by the channel's `command`; the handler gets its `parameter`.
extern const std::array<TickHandler, 16> TickEffectTable;
// Indexed by the high nibble of an E command's `parameter`; the handler gets the low nibble.
extern const std::array<TickHandler, 16> TickExtendedTable;

// 255 x sin(pi x i / 32), one half wave.
inline constexpr std::array<uint8_t, 32> VibratoSine = {
    0,   25,  50,  74,  98,  120, 142, 162, 180, 197, 212, 225, 236, 244, 250, 254,
    255, 254, 250, 244, 236, 225, 212, 197, 180, 162, 142, 120, 98,  74,  50,  25,
};

// One in-between tick on every channel.
void EffectTick(ReplayState& state);

}  // namespace virdanix::music
