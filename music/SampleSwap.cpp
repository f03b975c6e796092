// Tracker rules: the Amiga tracker's sample swap on the card. The Amiga's sound chip takes the next
// block to play from registers it reads only where the block playing ends, so a new instrument
// without a new note is heard from the end of the playing sample or loop on. The card has no such
// second pair of registers: the replay looks at the voice on every interrupt and, once it has gone
// past the end, moves it on into the new instrument's loop as far as it has gone past the end. The
// card then plays the old loop's first millisecond at most once more than the chip would.
#include <algorithm>

#include "music/Music.h"
#include "music/VolumeTables.h"

namespace virdanix::music {

namespace {
constexpr uint8_t kVoiceStop = 0x03;
constexpr uint8_t kVoiceLoop = 0x08;
constexpr uint8_t kVoicePlayOnce = 0x00;
constexpr uint8_t kRampStop = 0x03;
// Output frames between two interrupts, at most: 617400 / 20 voices against about 1000 interrupts a
// second (more voices, fewer frames).
constexpr uint32_t kMostFramesPerLook = 31;
constexpr uint32_t kFractionBits = 9;
}  // namespace

void Music::WatchSampleSwaps() {
  if (state_.module.PcTracker) return;
  for (uint16_t n = 0; n < state_.module.ChannelCount; ++n) {
    ChannelState& c = state_.channels[n];
    ChannelState::Tracker& t = c.tracker;
    if (t.swapInstrument == 0) continue;
    ports_.SelectVoice(static_cast<uint8_t>(n));
    // A sample played to its end, or nothing: the chip would be on a silent word, over at once.
    if (t.voiceSilent || (ports_.ReadByte(gus::kVoiceControlRead) & gus::kStoppedBit) != 0) {
      SwapSample(c, 0);
      continue;
    }
    const Instrument& playing = state_.module.InstrumentNumber(t.voiceInstrument);
    if (!Loops(playing)) continue;  // the card stops it at its end
    const uint32_t loopStart = playing.DramAddress + playing.LoopStart;
    const uint32_t position = ports_.ReadFullPosition();
    // Gone round since the last look; or in a loop so short that it goes round between two looks.
    const bool wrapped = t.swapWatched && position < t.swapLastPosition;
    const bool shortLoop =
        position >= loopStart && (uint32_t{playing.LoopLength} << kFractionBits) <= (c.frequency >> 1) * kMostFramesPerLook;
    if (wrapped || shortLoop) {
      SwapSample(c, position >= loopStart ? position - loopStart : 0);
      continue;
    }
    t.swapWatched = true;
    t.swapLastPosition = position;
  }
}

// The voice goes on with the swap's instrument: a looped one from its loop start, and one without a
// loop, after a looped sample, from its start, once. After a sample without a loop, one without a loop
// (or with no sample at all) leaves the voice silent: the chip goes on round the silent first word the
// tracker keeps in every sample. So the trackers' test modules hear it, and the players that pass them
// play it. The loop and end registers are left as a note of the instrument sets them.
void Music::SwapSample(ChannelState& c, uint32_t overshoot) {
  ChannelState::Tracker& t = c.tracker;
  const Instrument& next = state_.module.InstrumentNumber(t.swapInstrument);
  const bool fromLoop = !t.voiceSilent && Loops(state_.module.InstrumentNumber(t.voiceInstrument));
  t.voiceInstrument = t.swapInstrument;
  t.swapInstrument = 0;
  t.swapWatched = false;
  const uint32_t loopStart = next.DramAddress + next.LoopStart;
  ports_.WriteAddress(gus::kLoopStartHigh, gus::kLoopStartLow, loopStart);
  if (Loops(next)) {
    ports_.WriteAddress(gus::kEndHigh, gus::kEndLow, loopStart + next.LoopLength);
    ports_.WriteAddress(gus::kPositionHigh, gus::kPositionLow, loopStart + overshoot % next.LoopLength);
    ports_.WriteByte(gus::kVoiceControl, kVoiceLoop);
    t.voiceSilent = false;
    return;
  }
  ports_.WriteAddress(gus::kEndHigh, gus::kEndLow, next.DramAddress + next.SampleLength);
  if (fromLoop && next.SampleLength != 0) {
    ports_.WriteAddress(gus::kPositionHigh, gus::kPositionLow, next.DramAddress + std::min<uint32_t>(overshoot, next.SampleLength));
    ports_.WriteByte(gus::kVoiceControl, kVoicePlayOnce);
    t.voiceSilent = false;
    return;
  }
  ports_.WriteByte(gus::kVoiceControl, kVoiceStop);
  ports_.WriteByte(gus::kRampControl, kRampStop);
  ports_.WriteWord(gus::kVolume, kSilence);
  t.voiceSilent = true;
}

}  // namespace virdanix::music
