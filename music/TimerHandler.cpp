/*
 * Drives the replay from the timer interrupt. Each interrupt acknowledges the PIC and advances a
 * millisecond count and a 32-bit tick accumulator; a carry out of the accumulator runs a replay
 * tick, which resets the count. Without a tick, the fourth and fifth interrupts after one run the
 * silence stage and the voice stage. Tracker rules tick through TrackerTick, which reads a row or
 * runs effects and then calls TrackerEndRow; other rules count down the speed in ReplayTick and
 * decode cells in ReadRow.
 */
#include <algorithm>

#include "music/Music.h"
#include "music/RowProcessing.h"
#include "music/TickEffects.h"
#include "music/TrackerEffects.h"
#include "music/TrackerRows.h"

namespace virdanix::music {

namespace {
constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint16_t kSilenceStageMs = 4;
constexpr uint16_t kUpdateStageMs = 5;
constexpr uint16_t kBiosChainInterval = 55;
}  // namespace

void Music::TimerHandler() {
  // The end-of-interrupt is sent and interrupts are enabled first, so other interrupts can come in
  // during the stages' port work below.
  pc_.Out8(kPicCommandPort, kEndOfInterrupt);
  pc_.EnableInterrupts();

  ReplayClock& clock = state_.clock;
  clock.MsSinceTick = static_cast<uint16_t>(clock.MsSinceTick + 1);
  // This count saturates rather than wrapping, so a long gap between voice stages still gives
  // NextFrequency a large stretch.
  clock.sinceVoiceStage = static_cast<uint16_t>(std::min(clock.sinceVoiceStage + 1, 0xFFFF));
  // A row's sample swaps wait for its voice stage, where its notes reach the card, and go first there.
  if (state_.rules == ReplayRules::kTracker && clock.MsSinceTick >= kUpdateStageMs) WatchSampleSwaps();
  // A ramp of the voice stage is made exact once it has ended.
  if (state_.rules == ReplayRules::kTracker && clock.MsSinceTick > kUpdateStageMs) SettleRampedVolumes();
  // A carry out of the accumulator marks a tick: the sum wraps below its old value. With TickStep
  // a quarter of 2^32, every fourth interrupt ticks.
  const uint32_t before = clock.TickAccumulator;
  clock.TickAccumulator += clock.TickStep;
  if (clock.TickAccumulator < before) {
    ReplayTick();
  } else if (clock.MsSinceTick == kSilenceStageMs) {
    SilenceStage();
  } else if (clock.MsSinceTick == kUpdateStageMs) {
    UpdateStage();
  }

  // The previous handler still runs once every kBiosChainInterval interrupts, counted apart from
  // the replay's ticks.
  clock.BiosChainCountdown = static_cast<uint16_t>(clock.BiosChainCountdown - 1);
  if (clock.BiosChainCountdown == 0) {
    clock.BiosChainCountdown = kBiosChainInterval;
    pc_.CallFar(clock.OldTimerVector);
  }
}

void Music::ReplayTick() {
  // Resetting the count here places the silence and voice stages after this tick.
  state_.clock.MsSinceTick = 0;
  if (state_.rules == ReplayRules::kTracker) {
    TrackerTick();
    return;
  }
  SongVariables& song = state_.song;
  song.TickCountdown = static_cast<uint16_t>(song.TickCountdown - 1);
  if (song.TickCountdown == 0) {
    ReadRow();
  } else {
    EffectTick(state_);
  }
}

void Music::ReadRow() {
  SongVariables& song = state_.song;
  const ModuleInfo& module = state_.module;
  // The countdown is reset before the module check, so ticks keep their row rhythm with no
  // patterns loaded.
  song.TickCountdown = song.Speed;
  // Without a loaded module there is nothing to read: the replay runs on, silent.
  if (!module.PatternMemory) return;
  // The pattern change is taken when the row after the pattern's last is read.
  if (song.PatternRow >= kRowsPerPattern) StartNextPattern(state_);
  NoteRowRead();
  for (uint16_t n = 0; n < module.ChannelCount; ++n) DecodeCell(state_, state_.channels[n], ReadCell(n));
  song.PatternRow = static_cast<uint16_t>(song.PatternRow + 1);
  song.RowPointer += static_cast<uint32_t>(module.ChannelCount) * kCellBytes;
}

void Music::NoteRowRead() {
  SongVariables& song = state_.song;
  ++song.rowsRead;
  song.lastRow = song.PatternRow;
  song.lastRowPosition = song.lastPlayedPosition;
}

Cell Music::ReadCell(uint16_t n) {
  const ModuleInfo& module = state_.module;
  Cell cell{};
  for (uint32_t b = 0; b < kCellBytes; ++b) {
    const uint32_t at = state_.song.RowPointer + kCellBytes * n + b;
    // A linear offset becomes a segment and offset: at = 0x123 reads segment PatternMemory + 0x12,
    // offset 3.
    cell[b] = pc_.Read8({static_cast<uint16_t>(*module.PatternMemory + (at >> 4)), static_cast<uint16_t>(at & 0xFu)});
  }
  return cell;
}

// The tracker's tick: a new row (or a delayed row's repeat) when the row's ticks are up, else effects.
void Music::TrackerTick() {
  SongVariables& song = state_.song;
  const ModuleInfo& module = state_.module;
  // Each channel's volume before this tick is kept, so the voice stage ramps from what was last
  // heard.
  for (uint16_t n = 0; n < module.ChannelCount; ++n) state_.channels[n].lastVolume = state_.channels[n].volume;
  if (song.pendingTempo != 0) {
    // A tempo from Fxx under the Amiga rules waits until here, and it sets the interval to the
    // next tick.
    state_.clock.TickStep = TrackerTickStep(song.pendingTempo);
    song.pendingTempo = 0;
  }
  song.TickCountdown = static_cast<uint16_t>(song.TickCountdown - 1);
  if (song.TickCountdown != 0) {
    ++song.tick;
    TrackerEffectTick(state_);
    return;
  }
  song.TickCountdown = song.Speed;
  song.tick = 0;
  if (!module.PatternMemory) return;
  // During a pattern delay the row is not read again; its repeats run the tick table.
  if (song.patternDelayLeft != 0) {
    TrackerEffectTick(state_);
  } else {
    if (song.PatternRow >= kRowsPerPattern) StartNextPattern(state_);
    NoteRowRead();
    for (uint16_t n = 0; n < module.ChannelCount; ++n) {
      ChannelState& c = state_.channels[n];
      TrackerPlayCell(state_, c, ReadCell(n));
      // The voice takes the volume the cell's effects left, a set volume included.
      c.volume = c.tracker.volume;
    }
  }
  // This runs after repeats as well, since only TrackerEndRow counts patternDelayLeft down.
  TrackerEndRow(state_);
}

}  // namespace virdanix::music
