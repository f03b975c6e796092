#include "music/Music.h"
#include "music/RowEffects.h"
#include "music/TrackerEffects.h"

namespace virdanix::music {

namespace {
constexpr machine::SegOff kTimerVectorOffset = {0x0000, 0x0020};
constexpr machine::SegOff kTimerVectorSegment = {0x0000, 0x0022};
constexpr uint16_t kPitControlPort = 0x43;
constexpr uint16_t kPitCounter0Port = 0x40;
constexpr uint8_t kCounter0Mode3LowHigh = 0x36;
constexpr uint16_t kReplayDivisor = 1193;  // about 1000 interrupts a second
constexpr uint16_t kStartTickRate = 50;
constexpr uint16_t kStartTempo = 125;  // BPM: 50 ticks a second
constexpr uint8_t kActiveVoices = 20;
}  // namespace

void Music::StartReplay() {
  pc_.DisableInterrupts();
  ReplayClock& clock = state_.clock;
  clock.BiosChainCountdown = 55;
  for (uint16_t n = 0; n < state_.module.ChannelCount; ++n) {
    state_.channels[n].frequency = 0;
    state_.channels[n].volume = 0;
  }
  clock.OldTimerVector = {pc_.Read16(kTimerVectorOffset), pc_.Read16(kTimerVectorSegment)};
  pc_.Write16(kTimerVectorOffset, timerHandlerAddress_.offset);
  pc_.Write16(kTimerVectorSegment, timerHandlerAddress_.segment);

  pc_.Out8(kPitControlPort, kCounter0Mode3LowHigh);
  pc_.Out8(kPitCounter0Port, static_cast<uint8_t>(kReplayDivisor & 0xFF));
  pc_.Out8(kPitCounter0Port, static_cast<uint8_t>(kReplayDivisor >> 8));

  clock.TickStep = state_.rules == ReplayRules::kIntro ? TickStepForRate(kStartTickRate) : TrackerTickStep(kStartTempo);
  // The intro waits a tick's length for its first row; a player of tracker rules starts at once.
  clock.TickAccumulator = state_.rules == ReplayRules::kIntro ? 0 : 0u - clock.TickStep;
  clock.MsSinceTick = 20;  // keeps both voice stages quiet until the first tick
  ports_.WriteMixControl(1);
  pc_.EnableInterrupts();
}

void Music::StopReplay() {
  pc_.DisableInterrupts();
  ports_.WriteMixControl(3);
  pc_.Out8(kPitControlPort, kCounter0Mode3LowHigh);
  pc_.Out8(kPitCounter0Port, 0);
  pc_.Out8(kPitCounter0Port, 0);
  pc_.Write16(kTimerVectorOffset, state_.clock.OldTimerVector.offset);
  pc_.Write16(kTimerVectorSegment, state_.clock.OldTimerVector.segment);
  pc_.EnableInterrupts();
  for (int voice = kActiveVoices - 1; voice >= 0; --voice) {
    ports_.SelectVoice(static_cast<uint8_t>(voice));
    ports_.WriteByte(gus::kVoiceControl, 3);
    ports_.WriteByte(gus::kRampControl, 3);
  }
}

}  // namespace virdanix::music
