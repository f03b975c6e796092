#include "music/Music.h"
#include "music/RowProcessing.h"
#include "music/TickEffects.h"

namespace virdanix::music {

namespace {
constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint16_t kSilenceStageMs = 4;
constexpr uint16_t kUpdateStageMs = 5;
constexpr uint16_t kBiosChainInterval = 55;
}  // namespace

void Music::TimerHandler() {
  pc_.Out8(kPicCommandPort, kEndOfInterrupt);
  pc_.EnableInterrupts();

  ReplayClock& clock = state_.clock;
  clock.MsSinceTick = static_cast<uint16_t>(clock.MsSinceTick + 1);
  const uint32_t before = clock.TickAccumulator;
  clock.TickAccumulator += clock.TickStep;
  if (clock.TickAccumulator < before) {
    ReplayTick();
  } else if (clock.MsSinceTick == kSilenceStageMs) {
    SilenceStage();
  } else if (clock.MsSinceTick == kUpdateStageMs) {
    UpdateStage();
  }

  clock.BiosChainCountdown = static_cast<uint16_t>(clock.BiosChainCountdown - 1);
  if (clock.BiosChainCountdown == 0) {
    clock.BiosChainCountdown = kBiosChainInterval;
    pc_.CallFar(clock.OldTimerVector);
  }
}

void Music::ReplayTick() {
  state_.clock.MsSinceTick = 0;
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
  song.TickCountdown = song.Speed;
  // Without a loaded module there is nothing to read: the replay runs on, silent.
  if (!module.PatternMemory) return;
  if (song.PatternRow >= kRowsPerPattern) StartNextPattern(state_);
  for (uint16_t n = 0; n < module.ChannelCount; ++n) {
    Cell cell{};
    for (uint32_t b = 0; b < kCellBytes; ++b) {
      const uint32_t at = song.RowPointer + kCellBytes * n + b;
      cell[b] = pc_.Read8({static_cast<uint16_t>(*module.PatternMemory + (at >> 4)),
                           static_cast<uint16_t>(at & 0xFu)});
    }
    DecodeCell(state_, state_.channels[n], cell);
  }
  song.PatternRow = static_cast<uint16_t>(song.PatternRow + 1);
  song.RowPointer += static_cast<uint32_t>(module.ChannelCount) * kCellBytes;
}

}  // namespace virdanix::music
