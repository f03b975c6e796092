#pragma once
// Which rules the one replay engine follows. The show plays its own module by the intro's rules and
// nothing else; a player of other people's modules wants them played as the tracker that wrote them
// plays them. The rules pick the effect handler tables, the row reader's flow (pattern delay and loop),
// the tick clock, the pitch and the volume curve; the loader, the channel records and the card stages
// are the same for both.
#include <cstdint>

namespace virdanix::music {

enum class ReplayRules : uint8_t {
  kIntro,    // the intro's replay, bit for bit: its effects, its 1000 Hz clock, its tables
  kTracker,  // the complete MOD effect set, PAL pitch, linear volume, exact tempo
};

}  // namespace virdanix::music
