#pragma once
// Reading a row: walking the order table and decoding a pattern cell into its channel.
#include <array>
#include <cstdint>

#include "music/ReplayState.h"

namespace virdanix::music {

using Cell = std::array<uint8_t, 4>;

// A cell's command (the low nibble of its third byte) and an E command's sub-command, as the rows of
// both rule sets read them.
inline constexpr uint8_t kCommandPortamento = 0x3;
inline constexpr uint8_t kCommandPortamentoVolumeSlide = 0x5;
inline constexpr uint8_t kCommandTremolo = 0x7;
inline constexpr uint8_t kCommandSampleOffset = 0x9;
inline constexpr uint8_t kCommandExtended = 0xE;
inline constexpr uint8_t kExtendedFinetune = 0x5;
inline constexpr uint8_t kExtendedNoteCut = 0xC;
inline constexpr uint8_t kExtendedNoteDelay = 0xD;

// Instrument number i's sample, loop and finetune for channel c; its volume is the rules' to take.
void TakeSample(ChannelState& c, uint8_t i, const Instrument& instrument);

// Moves `RowPointer` to the next pattern in the order, starting at `BreakRow`.
void StartNextPattern(ReplayState& state);

// Decodes one cell into channel c and runs its row-start effect.
void DecodeCell(ReplayState& state, ChannelState& c, const Cell& cell);

}  // namespace virdanix::music
