#pragma once
// The module player: loader, card set-up, and the replay engine that runs in the timer interrupt.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "machine/Pc.h"
#include "music/GusPorts.h"
#include "music/ReplayRules.h"
#include "music/ReplayState.h"
#include "music/RowProcessing.h"

namespace virdanix::music {

// What the loader had to leave out of a damaged module; the intro ignores it, a player reports it.
struct LoadWarnings {
  bool fileEndedEarly = false;  // a read delivered less than asked; the rest is silence and empty rows
  bool samplesCut = false;      // sample data beyond 65535 bytes or beyond the card's memory was skipped
  bool noSampleBuffer = false;  // DOS had no memory for the sample buffer: no sample reached the card
};

class Music {
 public:
  // gusBasePort is the program's `GusBasePort`, read when the card is addressed.
  Music(machine::Pc& pc, const uint16_t& gusBasePort, ReplayRules rules = ReplayRules::kIntro);
  // A temporary would be gone before the first port access.
  Music(machine::Pc& pc, const uint16_t&& gusBasePort, ReplayRules rules = ReplayRules::kIntro) = delete;
  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  void InitSoundCard();
  void SetSongDefaults();
  void LoadModule(std::string_view fileName);
  void StartReplay();
  void StopReplay();

  uint16_t LoaderStatus() const { return state_.module.LoaderStatus; }
  const LoadWarnings& Warnings() const { return warnings_; }

  // The replay's records. A reader on another thread holds the machine's CPU lock while it looks.
  const ReplayState& State() const { return state_; }
  ReplayState& State() { return state_; }

  // The timer handler and its parts, reachable so that a test can run one on its own.
  void TimerHandler();
  void ReplayTick();
  void ReadRow();
  void SilenceStage();
  void UpdateStage();
  void RampVolume(uint16_t a, uint16_t b);

 private:
  // Loader steps.
  void ReadHeader(uint16_t handle, uint16_t count);
  void ReadInto(uint16_t handle, uint16_t count, machine::SegOff destination);
  void ReadPatterns(uint16_t handle, uint16_t segment, uint32_t size);
  void LoadSamples(uint16_t handle);
  void LoadInstrument(uint16_t handle, uint8_t i, std::optional<uint16_t> sampleBuffer,
                      uint32_t& nextDramAddress);
  void UploadSample(uint16_t sampleBuffer, const Instrument& instrument);
  void WritePans();
  void PlaceVoice(ChannelState& c);
  void TrackerTick();
  void NoteRowRead();
  Cell ReadCell(uint16_t n);
  void TrackerVoiceExtras(ChannelState& c);
  uint16_t NextFrequency(ChannelState& c, uint16_t stretch);
  void WatchSampleSwaps();
  void SettleRampedVolumes();
  void HandOverToFadeVoice(uint16_t n, ChannelState& c);
  void SwapSample(ChannelState& c, uint32_t overshoot);
  void ScanForPcTracker();
  void InterleaveFlt8(uint16_t segment, uint32_t size);
  void UseMoreVoices();

  machine::Pc& pc_;
  GusPorts ports_;
  ReplayState state_;
  std::array<uint8_t, 1084> HeaderBuffer{};
  LoadWarnings warnings_;
  machine::FarPtr timerHandlerAddress_;
};

}  // namespace virdanix::music
