#include "machine/Time.h"
#include "music/Music.h"
#include "music/VolumeTables.h"

namespace virdanix::music {

namespace {
constexpr uint8_t kAllVoices = 32;
constexpr uint8_t kActiveVoices = 20;
}  // namespace

void Music::InitSoundCard() {
  state_.PeriodFreqTable = BuildPeriodFreqTable();
  if (state_.rules == ReplayRules::kTracker) {
    state_.TrackerPitchTable = BuildTrackerPitchTable(static_cast<double>(machine::kGusClockHz) / kActiveVoices);
  }

  ports_.WriteByte(gus::kReset, 0);
  ports_.GusDelay();
  ports_.WriteByte(gus::kReset, 1);
  ports_.GusDelay();
  ports_.WriteByte(gus::kDmaControl, 0);
  ports_.WriteByte(gus::kTimerControl, 0);
  ports_.WriteByte(gus::kSamplingControl, 0);
  ports_.WriteByte(gus::kActiveVoices, 0xC0 | (kActiveVoices - 1));

  ports_.ReadIrqStatus();
  static_cast<void>(ports_.ReadByte(gus::kDmaControl));
  static_cast<void>(ports_.ReadByte(gus::kSamplingControl));
  static_cast<void>(ports_.ReadByte(gus::kIrqSource));
  for (int voice = kAllVoices - 1; voice >= 0; --voice) {
    ports_.SelectVoice(static_cast<uint8_t>(voice));
    ports_.WriteByte(gus::kVoiceControl, 3);
    ports_.WriteByte(gus::kRampControl, 3);
  }
  static_cast<void>(ports_.ReadByte(gus::kDmaControl));
  static_cast<void>(ports_.ReadByte(gus::kSamplingControl));
  static_cast<void>(ports_.ReadByte(gus::kIrqSource));

  ports_.WriteByte(gus::kReset, 7);
  for (uint8_t voice = 0; voice < kActiveVoices; ++voice) {
    ports_.SelectVoice(voice);
    ports_.WriteByte(gus::kRampRate, 0x3F);
    ports_.WriteWord(gus::kVolume, kSilence);
  }
}

void Music::SetSongDefaults() {
  SongVariables& song = state_.song;
  song.Speed = 6;
  song.TickCountdown = 1;
  song.PatternRow = kRowsPerPattern;
  song.OrderPosition = 0;
}

}  // namespace virdanix::music
