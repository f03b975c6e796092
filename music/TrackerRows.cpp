#include "music/TrackerRows.h"

#include <algorithm>

#include "music/TrackerEffects.h"

namespace virdanix::music {

namespace {

void TakeInstrument(ChannelState& c, uint8_t i, const Instrument& instrument) {
  ChannelState::Tracker& t = c.tracker;
  TakeSample(c, i, instrument);
  t.volume = std::min<uint16_t>(instrument.DefaultVolume, kTrackerFullVolume);
  t.start = 0;
  t.length = c.sampleEnd;
}

void RowEffect(ReplayState& state, ChannelState& c) { TrackerRowTable[c.command](state, c, c.parameter); }

bool NoteDelayed(const ChannelState& c) { return c.command == kCommandExtended && (c.parameter >> 4) == kExtendedNoteDelay; }

// A note starts at once unless a note delay holds it back.
void StartNote(ReplayState& state, ChannelState& c, uint16_t cellPeriod) {
  c.period = TrackerNotePeriod(state, c, cellPeriod);
  if (!NoteDelayed(c)) {
    ChannelState::Tracker& t = c.tracker;
    if ((t.waveControl & 0x04u) == 0) c.vibratoPos = 0;
    if ((t.waveControl & 0x40u) == 0) t.tremoloPos = 0;
    TrackerRetrigger(state, c);
  }
  RowEffect(state, c);
}

// The Amiga tracker hands the sound chip the channel's loop as what to play next on every row; the
// chip goes on to it where what it plays ends. So an instrument whose note does not start on its row
// (none, a tone portamento's or a delayed one) is heard only from there: the sample swap. A channel
// that has played nothing has no sound running to go on from; PC trackers play the old sample on.
void ArmSampleSwap(const ReplayState& state, ChannelState& c, uint8_t i) {
  ChannelState::Tracker& t = c.tracker;
  if (state.module.PcTracker || t.voiceInstrument == 0) return;
  t.swapInstrument = i == t.voiceInstrument ? 0 : i;
  t.swapWatched = false;
}

void PlayNote(ReplayState& state, ChannelState& c) {
  ChannelState::Tracker& t = c.tracker;
  if (t.note == 0) {
    RowEffect(state, c);
    return;
  }
  if (c.command == kCommandExtended && (c.parameter >> 4) == kExtendedFinetune) {
    TrackerSetFinetune(state, c, c.parameter & 0x0Fu);
    StartNote(state, c, t.note);
  } else if (c.command == kCommandPortamento || c.command == kCommandPortamentoVolumeSlide) {
    TrackerSetPortamentoTarget(state, c, t.note);
    RowEffect(state, c);
  } else if (c.command == kCommandSampleOffset) {
    // The offset moves the start before the note and once more after it (the tracker runs the
    // row's effect twice on such a row): a later retrigger starts twice as far in.
    RowEffect(state, c);
    StartNote(state, c, t.note);
  } else {
    StartNote(state, c, t.note);
  }
}

}  // namespace

void TrackerPlayCell(ReplayState& state, ChannelState& c, const Cell& cell) {
  const auto [b0, b1, b2, b3] = cell;
  ChannelState::Tracker& t = c.tracker;
  // After a row with nothing on this channel, the period sounds plain again.
  if (t.note == 0 && c.command == 0 && c.parameter == 0) state.TrackerSound(c, c.period);

  t.note = static_cast<uint16_t>(((b0 << 8) | b1) & 0x0FFF);
  c.command = b2 & 0x0Fu;
  c.parameter = b3;
  const auto i = static_cast<uint8_t>((b0 & 0xF0u) + (b2 >> 4));
  if (i != 0) TakeInstrument(c, i, state.module.InstrumentNumber(i));
  PlayNote(state, c);
  if (i != 0) ArmSampleSwap(state, c, i);
}

void TrackerEffectTick(ReplayState& state) {
  for (uint16_t n = 0; n < state.module.ChannelCount; ++n) {
    ChannelState& c = state.channels[n];
    TrackerInvertLoop(state, c);
    if (c.command != 0 || c.parameter != 0) TrackerTickTable[c.command](state, c, c.parameter);
    // Tremolo gives the voice its own volume; every other tick the channel's.
    if (c.command != kCommandTremolo) c.volume = c.tracker.volume;
  }
}

void TrackerEndRow(ReplayState& state) {
  SongVariables& song = state.song;
  const uint32_t rowBytes = uint32_t{state.module.ChannelCount} * kCellBytes;
  song.PatternRow = static_cast<uint16_t>(song.PatternRow + 1);
  song.RowPointer += rowBytes;
  if (song.patternDelay != 0) {
    song.patternDelayLeft = song.patternDelay;
    song.patternDelay = 0;
  }
  // A delayed row is read once and then repeated: the row stays, and only the last repeat moves on.
  if (song.patternDelayLeft != 0 && --song.patternDelayLeft != 0) {
    song.PatternRow = static_cast<uint16_t>(song.PatternRow - 1);
    song.RowPointer -= rowBytes;
  }
  if (song.loopBack) {
    song.loopBack = false;
    song.PatternRow = song.BreakRow;
    song.BreakRow = 0;
    song.RowPointer = song.patternBase + song.PatternRow * rowBytes;
  }
  if (song.PatternRow >= kRowsPerPattern || song.positionChange) {
    // The next position is taken now, so that the rest of a delayed row counts on from the row the
    // jump or break gave: the Amiga tracker then starts one row after it.
    song.positionChange = false;
    StartNextPattern(state);
  }
}

}  // namespace virdanix::music
