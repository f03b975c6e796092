#include "music/Music.h"
#include "music/VolumeTables.h"

namespace virdanix::music {

namespace {
constexpr uint8_t kVoiceStop = 0x03;
constexpr uint8_t kRampStop = 0x03;
constexpr uint8_t kRampStopped = 0x01;
constexpr uint8_t kRampUp = 0x00;
constexpr uint8_t kRampDown = 0x40;

bool JumpsThisTick(const ChannelState& c) {
  return c.trigger == TriggerNote || (c.trigger == TriggerInstrument && c.instrument != c.prevInstrument) ||
         (c.trigger == TriggerNone && c.sampleOffset != 0);
}
// The voice has nothing to play. The Amiga tracker's voice plays on what it was given until a sample
// swap takes over, so it is silent by that; elsewhere by the channel's instrument.
bool Silent(const ReplayState& state, const ChannelState& c) {
  if (state.rules == ReplayRules::kTracker && !state.module.PcTracker) return c.tracker.voiceSilent;
  return c.sampleEnd == 0;
}
}  // namespace

void Music::RampVolume(uint16_t a, uint16_t b) {
  ports_.WriteByte(gus::kRampControl, kRampStop);
  if (a < b) {
    ports_.WriteWord(gus::kRampStart, a);
    ports_.WriteWord(gus::kRampEnd, b);
    ports_.WriteByte(gus::kRampControl, kRampUp);
  } else {
    ports_.WriteWord(gus::kRampStart, b);
    ports_.WriteWord(gus::kRampEnd, a);
    ports_.WriteByte(gus::kRampControl, kRampDown);
  }
}

void Music::SilenceStage() {
  for (uint16_t n = 0; n < state_.module.ChannelCount; ++n) {
    ChannelState& c = state_.channels[n];
    ports_.SelectVoice(static_cast<uint8_t>(n));
    if (!JumpsThisTick(c)) continue;
    const uint16_t a = state_.CardVolumeOf(c.lastVolume);
    c.lastVolume = 0;
    RampVolume(a, kSilence);
  }
}

void Music::PlaceVoice(ChannelState& c) {
  const bool newInstrument = c.instrument != c.prevInstrument;
  switch (c.trigger) {
    case TriggerNote:
      ports_.WriteByte(gus::kVoiceControl, kVoiceStop);
      ports_.GusDelay();
      ports_.WriteAddress(gus::kPositionHigh, gus::kPositionLow, c.sampleStart + c.sampleOffset);
      ports_.GusDelay();
      if (newInstrument) {
        ports_.WriteAddress(gus::kEndHigh, gus::kEndLow, c.sampleStart + c.sampleEnd);
        ports_.WriteAddress(gus::kLoopStartHigh, gus::kLoopStartLow, c.sampleStart + c.loopStart);
        ports_.WriteByte(gus::kVoiceControl, kVoiceStop);
      }
      break;
    case TriggerInstrument: {
      if (!newInstrument) break;
      const uint16_t position = ports_.ReadPosition();
      // With no instrument before this one there is no old sample to measure from: its start.
      const uint16_t previousStart =
          static_cast<uint16_t>(state_.module.InstrumentNumber(c.prevInstrument).DramAddress & 0xFFFFu);
      auto r = c.prevInstrument == 0 ? uint16_t{0} : static_cast<uint16_t>(position - previousStart);
      if (r >= c.sampleEnd) r = c.sampleEnd == 0 ? 0 : static_cast<uint16_t>(c.sampleEnd - 1);
      if (c.sampleOffset == 0) c.sampleOffset = r;
      ports_.WriteAddress(gus::kPositionHigh, gus::kPositionLow, c.sampleStart + c.sampleOffset);
      ports_.GusDelay();
      ports_.WriteAddress(gus::kEndHigh, gus::kEndLow, c.sampleStart + c.sampleEnd);
      ports_.WriteAddress(gus::kLoopStartHigh, gus::kLoopStartLow, c.sampleStart + c.loopStart);
      ports_.WriteByte(gus::kVoiceControl, static_cast<uint8_t>(c.voiceMode));
      ports_.GusDelay();
      break;
    }
    default:
      if (c.sampleOffset != 0) {
        ports_.WriteAddress(gus::kPositionHigh, gus::kPositionLow, c.sampleStart + c.sampleOffset);
        ports_.GusDelay();
      }
      break;
  }
}

// Tracker rules: a pan the channel asked for, and the bytes the invert loop flips in the card's memory.
void Music::TrackerVoiceExtras(ChannelState& c) {
  if (c.tracker.panChanged) {
    c.tracker.panChanged = false;
    ports_.WriteByte(gus::kPan, c.tracker.pan);
  }
  for (const uint32_t address : state_.invertAt) ports_.PokeDram(address, static_cast<uint8_t>(~ports_.PeekDram(address)));
  state_.invertAt.clear();
}

void Music::UpdateStage() {
  const uint16_t stretch = state_.clock.sinceVoiceStage;
  state_.clock.sinceVoiceStage = 0;
  for (uint16_t n = 0; n < state_.module.ChannelCount; ++n) {
    ChannelState& c = state_.channels[n];
    ports_.SelectVoice(static_cast<uint8_t>(n));
    PlaceVoice(c);
    if (state_.rules == ReplayRules::kTracker) TrackerVoiceExtras(c);
    const uint16_t oldVolume = state_.CardVolumeOf(c.lastVolume);
    // An instrument without sample data has nothing to play: it stays silent whatever its volume.
    const uint16_t newVolume = state_.CardVolumeOf(Silent(state_, c) ? 0 : c.volume);
    if ((oldVolume >> 8) == (newVolume >> 8)) {
      ports_.WriteByte(gus::kRampControl, kRampStop);
      ports_.WriteWord(gus::kVolume, newVolume);
    } else {
      RampVolume(oldVolume, newVolume);
    }
    c.tracker.rampPending = state_.rules == ReplayRules::kTracker && (oldVolume >> 8) != (newVolume >> 8);
    ports_.WriteWord(gus::kFrequency, state_.rules == ReplayRules::kIntro ? c.frequency : NextFrequency(c, stretch));
  }
  for (uint16_t n = 0; n < state_.module.ChannelCount; ++n) {
    ChannelState& c = state_.channels[n];
    ports_.SelectVoice(static_cast<uint8_t>(n));
    if (c.trigger == TriggerNote) {
      ports_.WriteByte(gus::kVoiceControl, static_cast<uint8_t>(c.voiceMode));
      ports_.GusDelay();
    }
    c.trigger = TriggerNone;
    c.sampleOffset = 0;
  }
}

// Tracker rules: the card's frequency register moves a voice in whole 1/512ths of a sample per output
// frame, which at 20 voices is 60 Hz of sample rate: a period's nearest value is up to a third of a
// percent (6 cents) off. So every voice stage writes the value below or above the period's exact pitch,
// whichever brings the voice back towards where that pitch would have it by the next voice stage
// (the last stretch's length taken for the next's), as the tick clock's accumulator does for the
// tempo: exact on average, the voice never more than about half a unit for a tick's frames (half a
// sample at 50 ticks a second) ahead or behind. The register is written there anyway: a write on the
// interrupts in between would cut the card's mix into millisecond pieces, which costs more than twice
// the render's time. A note starts the count afresh, on the nearest value.
uint16_t Music::NextFrequency(ChannelState& c, uint16_t stretch) {
  ChannelState::Tracker& t = c.tracker;
  const int64_t units = int64_t{t.frequencyWritten >> 1} << 16;
  t.pitchLead += (units - int64_t{t.voicePitch}) * stretch;
  t.voicePitch = t.pitch;
  if (c.trigger == TriggerNote) t.pitchLead = 0;
  const uint32_t below = t.voicePitch >> 16;
  const int64_t fraction = t.voicePitch & 0xFFFFu;
  // Where the lead would be by the next stage, halfway between the two values.
  const int64_t between = t.pitchLead + (0x8000 - fraction) * stretch;
  t.frequencyWritten = FrequencyValue(between < 0 ? below + 1 : below);
  return t.frequencyWritten;
}

// Tracker rules: the card's ramp bounds hold only a volume's top byte, so a ramp stops on that, up to
// 0.5 dB under the volume it heads for, which the intro's rules leave so until the next tick. Once the
// card says the ramp has stopped, the voice gets the exact volume.
void Music::SettleRampedVolumes() {
  for (uint16_t n = 0; n < state_.module.ChannelCount; ++n) {
    ChannelState& c = state_.channels[n];
    if (!c.tracker.rampPending) continue;
    ports_.SelectVoice(static_cast<uint8_t>(n));
    if ((ports_.ReadByte(gus::kRampControlRead) & kRampStopped) == 0) continue;
    c.tracker.rampPending = false;
    ports_.WriteWord(gus::kVolume, state_.CardVolumeOf(Silent(state_, c) ? 0 : c.volume));
  }
}

}  // namespace virdanix::music
