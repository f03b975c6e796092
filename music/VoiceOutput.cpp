#include <array>
#include <iterator>

#include "music/Music.h"
#include "music/VolumeTables.h"

namespace virdanix::music {

namespace {
constexpr uint8_t kVoiceStop = 0x03;
constexpr uint8_t kRampStop = 0x03;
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
  // With fade voices the voice stage hands the old note over instead.
  if (state_.FadeVoices()) return;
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
    const bool handedOver = state_.FadeVoices() && JumpsThisTick(c);
    if (handedOver) HandOverToFadeVoice(n, c);
    ports_.SelectVoice(static_cast<uint8_t>(n));
    PlaceVoice(c);
    if (state_.rules == ReplayRules::kTracker) TrackerVoiceExtras(c);
    // An instrument without sample data has nothing to play: it stays silent whatever its volume.
    const uint16_t newVolume = state_.CardVolumeOf(Silent(state_, c) ? 0 : c.volume);
    // A note whose predecessor fades on the fade voice starts at its volume at once.
    const uint16_t oldVolume = handedOver ? newVolume : state_.CardVolumeOf(c.lastVolume);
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
// card says the ramp has stopped, the voice gets the exact volume; and a fade voice whose fade has
// ended stops, so that the mix has no more to do for it.
void Music::SettleRampedVolumes() {
  const uint16_t count = state_.module.ChannelCount;
  for (uint16_t n = 0; n < count; ++n) {
    ChannelState& c = state_.channels[n];
    if (c.tracker.rampPending) {
      ports_.SelectVoice(static_cast<uint8_t>(n));
      if ((ports_.ReadByte(gus::kRampControlRead) & gus::kStoppedBit) != 0) {
        c.tracker.rampPending = false;
        ports_.WriteWord(gus::kVolume, state_.CardVolumeOf(Silent(state_, c) ? 0 : c.volume));
      }
    }
    if (c.tracker.fading) {
      ports_.SelectVoice(static_cast<uint8_t>(n + count));
      if ((ports_.ReadByte(gus::kRampControlRead) & gus::kStoppedBit) != 0) {
        c.tracker.fading = false;
        ports_.WriteByte(gus::kVoiceControl, kVoiceStop);
      }
    }
  }
}

// The trackers start a note at once: the old one ends where the new one begins. One voice of the card
// cannot fade one sample out while it starts another, and a voice stopped short clicks; so the old
// note goes on, fading out, on the channel's fade voice, from where it was and as it was, while the
// channel's voice starts the new one at its volume. (Without fade voices, the silence stage fades the
// voice out before the voice stage, which leaves a millisecond's hole before every note.)
void Music::HandOverToFadeVoice(uint16_t n, ChannelState& c) {
  static constexpr uint8_t kCopied[] = {gus::kFrequency, gus::kLoopStartHigh, gus::kLoopStartLow, gus::kEndHigh,
                                        gus::kEndLow,    gus::kPositionHigh,  gus::kPositionLow};
  ports_.SelectVoice(static_cast<uint8_t>(n));
  const uint8_t control = ports_.ReadByte(gus::kVoiceControlRead);
  const uint16_t volume = ports_.ReadWord(gus::kVolumeRead);
  if ((control & kVoiceStop) != 0 || volume <= kSilence) return;  // nothing sounding to fade
  std::array<uint16_t, std::size(kCopied)> words{};
  for (size_t i = 0; i < words.size(); ++i) words[i] = ports_.ReadWord(static_cast<uint8_t>(kCopied[i] | gus::kReadFlag));
  const uint8_t pan = ports_.ReadByte(gus::kPanRead);
  ports_.SelectVoice(static_cast<uint8_t>(n + state_.module.ChannelCount));
  ports_.WriteByte(gus::kVoiceControl, kVoiceStop);
  for (size_t i = 0; i < words.size(); ++i) ports_.WriteWord(kCopied[i], words[i]);
  ports_.WriteByte(gus::kPan, pan);
  ports_.WriteWord(gus::kVolume, volume);
  RampVolume(volume, kSilence);
  ports_.WriteByte(gus::kVoiceControl, control);
  c.tracker.fading = true;
}

}  // namespace virdanix::music
