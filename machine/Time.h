#pragma once
// One exact emulated clock. Its unit is 1 / (1193182 x 617400) s, so that a PIT clock (617400 units)
// and a GF1 output sample (voices x 1193182 units) are whole numbers of it; the VGA dot clock is
// converted with 128-bit arithmetic and rounded up, so an edge is never seen before it happens.
// A 64-bit count of units lasts about 290 days.
#include <cstdint>

namespace virdanix::machine {

using Ticks = uint64_t;

inline constexpr uint64_t kPitHz = 1193182;
inline constexpr uint64_t kGusClockHz = 617400;  // output samples per second times active voices
inline constexpr uint64_t kDotHz = 25175000;
inline constexpr Ticks kTicksPerSecond = kPitHz * kGusClockHz;
inline constexpr Ticks kTicksPerPitClock = kGusClockHz;

// GCC's 128-bit integer, named so that -Wpedantic accepts it.
__extension__ typedef unsigned __int128 Uint128;

constexpr Ticks TicksPerGusSample(unsigned activeVoices) { return Ticks{activeVoices} * kPitHz; }

// The first tick at or after the given dot.
constexpr Ticks TicksFromDots(uint64_t dots) {
  const Uint128 scaled = static_cast<Uint128>(dots) * kTicksPerSecond;
  return static_cast<Ticks>((scaled + kDotHz - 1) / kDotHz);
}

// The dot in progress at the given tick.
constexpr uint64_t DotsFromTicks(Ticks ticks) {
  return static_cast<uint64_t>(static_cast<Uint128>(ticks) * kDotHz / kTicksPerSecond);
}

}  // namespace virdanix::machine
