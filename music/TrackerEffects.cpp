#include "music/TrackerEffects.h"

#include <algorithm>

#include "music/TickEffects.h"

namespace virdanix::music {

namespace {

// The Amiga tracker's slide limits hold for every finetune: B-3 and C-1 of finetune 0.
constexpr uint16_t kAmigaHighest = 113;
constexpr uint16_t kAmigaLowest = 856;
// PC trackers slide on over their seven octaves.
constexpr uint16_t kWideHighest = 14;
constexpr uint16_t kWideLowest = 3424;
constexpr uint8_t kVolumeMax = 64;

bool Pc(const ReplayState& state) { return state.module.PcTracker; }
bool RowTick(const ReplayState& state) { return state.song.tick == 0; }

void Nothing(ReplayState&, ChannelState&, uint8_t) {}

void SetPan(ChannelState& c, uint8_t pan) {
  c.tracker.pan = pan;
  c.tracker.panChanged = true;
}
void Period(ReplayState& state, ChannelState& c, uint8_t) { state.TrackerSound(c, c.period); }

// The note index and the period at an index, in the rules' range.
unsigned NoteIndex(const ReplayState& state, uint16_t finetune, uint16_t period) {
  return Pc(state) ? WideNoteIndex(finetune, period) : TrackerNoteIndex(finetune, period);
}

void Arpeggio(ReplayState& state, ChannelState& c, uint8_t p) {
  const uint16_t step = state.song.tick % 3;
  if (step == 0) {
    state.TrackerSound(c, c.period);
    return;
  }
  const unsigned up = step == 1 ? p >> 4 : p & 0x0Fu;
  const uint16_t ft = c.finetuneRow;
  if (Pc(state)) {
    const unsigned note = std::min(WideNoteIndex(ft, c.period) + up, kWideNotes - 1);
    state.TrackerSound(c, WidePeriod(ft, note));
    return;
  }
  // The Amiga tracker finds the note in its finetune row and reads on past the row's end.
  for (unsigned i = 0; i <= kNoteCount; ++i) {
    if (c.period >= TrackerPeriodAt(ft, i)) {
      state.TrackerSound(c, TrackerPeriodAt(ft, i + up));
      return;
    }
  }
}

void SlideUpBy(ReplayState& state, ChannelState& c, uint8_t amount) {
  const uint16_t highest = Pc(state) ? kWideHighest : kAmigaHighest;
  const int period = static_cast<int>(c.period & kTrackerPeriodMask) - amount;
  c.period = static_cast<uint16_t>(std::max<int>(period, highest));
  state.TrackerSound(c, c.period);
}

void SlideDownBy(ReplayState& state, ChannelState& c, uint8_t amount) {
  const uint16_t lowest = Pc(state) ? kWideLowest : kAmigaLowest;
  c.period = std::min<uint16_t>(static_cast<uint16_t>((c.period & kTrackerPeriodMask) + amount), lowest);
  state.TrackerSound(c, c.period);
}

void SlideUp(ReplayState& state, ChannelState& c, uint8_t p) { SlideUpBy(state, c, p); }
void SlideDown(ReplayState& state, ChannelState& c, uint8_t p) { SlideDownBy(state, c, p); }

void PortamentoOn(ReplayState& state, ChannelState& c) {
  ChannelState::Tracker& t = c.tracker;
  if (t.wantedPeriod == 0) return;
  if (t.portaDown) {
    c.period = c.period - t.wantedPeriod <= c.portaSpeed ? t.wantedPeriod : static_cast<uint16_t>(c.period - c.portaSpeed);
  } else {
    c.period = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{c.period} + c.portaSpeed, t.wantedPeriod));
  }
  // The target, once reached, is forgotten: a later slide away from it is not undone by a bare 300.
  if (c.period == t.wantedPeriod) t.wantedPeriod = 0;
  if ((t.glissFunk & 0x0Fu) == 0) {
    state.TrackerSound(c, c.period);
    return;
  }
  // Glissando: the nearest note at or below the pitch.
  const unsigned i = std::min<unsigned>(NoteIndex(state, c.finetuneRow, c.period), Pc(state) ? kWideNotes - 1 : kNoteCount - 1);
  state.TrackerSound(c, Pc(state) ? WidePeriod(c.finetuneRow, i) : FinetunePeriodTable[c.finetuneRow][i]);
}

void TonePortamento(ReplayState& state, ChannelState& c, uint8_t p) {
  if (p != 0) {
    c.portaSpeed = p;
    c.parameter = 0;  // the tracker clears its copy, so that 5xy after it slides at the speed kept
  }
  PortamentoOn(state, c);
}

// Sine, ramp down and square: the waveforms of effects E4 and E7 (4 to 7: the same, kept on a new note).
uint16_t Waveform(uint8_t type, uint8_t pos, uint8_t rampPos) {
  const uint8_t i = (pos >> 2) & 31u;
  switch (type & 3u) {
    case 0: return VibratoSine[i];
    case 1: return static_cast<uint16_t>(rampPos < 128 ? i << 3 : 255 - (i << 3));
    default: return 255;
  }
}

void VibratoOn(ReplayState& state, ChannelState& c) {
  const ChannelState::Tracker& t = c.tracker;
  const uint16_t delta = static_cast<uint16_t>((Waveform(t.waveControl, c.vibratoPos, c.vibratoPos) * (t.vibratoCommand & 0x0Fu)) >> 7);
  // The first half of the wave lowers the pitch, as the Amiga tracker plays it.
  const uint16_t period = c.vibratoPos < 128 ? static_cast<uint16_t>(c.period + delta) : static_cast<uint16_t>(c.period - delta);
  state.TrackerSound(c, period);
  c.vibratoPos = static_cast<uint8_t>(c.vibratoPos + ((t.vibratoCommand >> 2) & 0x3Cu));
}

void Vibrato(ReplayState& state, ChannelState& c, uint8_t p) {
  uint8_t& command = c.tracker.vibratoCommand;
  if ((p & 0x0Fu) != 0) command = static_cast<uint8_t>((command & 0xF0u) | (p & 0x0Fu));
  if ((p & 0xF0u) != 0) command = static_cast<uint8_t>((command & 0x0Fu) | (p & 0xF0u));
  VibratoOn(state, c);
}

void SlideVolume(ChannelState& c, uint8_t p) {
  uint16_t& volume = c.tracker.volume;
  if ((p >> 4) == 0) {
    volume = volume < (p & 0x0Fu) ? 0 : static_cast<uint16_t>(volume - (p & 0x0Fu));
  } else {
    volume = std::min<uint16_t>(static_cast<uint16_t>(volume + (p >> 4)), kVolumeMax);
  }
}

void PortamentoVolumeSlide(ReplayState& state, ChannelState& c, uint8_t p) {
  PortamentoOn(state, c);
  SlideVolume(c, p);
}

void VibratoVolumeSlide(ReplayState& state, ChannelState& c, uint8_t p) {
  VibratoOn(state, c);
  SlideVolume(c, p);
}

void Tremolo(ReplayState& state, ChannelState& c, uint8_t p) {
  ChannelState::Tracker& t = c.tracker;
  state.TrackerSound(c, c.period);
  if ((p & 0x0Fu) != 0) t.tremoloCommand = static_cast<uint8_t>((t.tremoloCommand & 0xF0u) | (p & 0x0Fu));
  if ((p & 0xF0u) != 0) t.tremoloCommand = static_cast<uint8_t>((t.tremoloCommand & 0x0Fu) | (p & 0xF0u));
  // The Amiga tracker's ramp looks at the vibrato's position for its direction: kept, it is heard.
  const int delta = (Waveform(t.waveControl >> 4, t.tremoloPos, c.vibratoPos) * (t.tremoloCommand & 0x0Fu)) >> 6;
  const int volume = t.tremoloPos < 128 ? t.volume + delta : t.volume - delta;
  c.volume = static_cast<uint16_t>(std::clamp(volume, 0, int{kVolumeMax}));
  t.tremoloPos = static_cast<uint8_t>(t.tremoloPos + ((t.tremoloCommand >> 2) & 0x3Cu));
}

void VolumeSlide(ReplayState& state, ChannelState& c, uint8_t p) {
  state.TrackerSound(c, c.period);
  SlideVolume(c, p);
}

// PC trackers pan with 8xx: 00 left to FF right.
void Panning(ReplayState& state, ChannelState& c, uint8_t p) {
  state.TrackerSound(c, c.period);
  if (Pc(state)) SetPan(c, static_cast<uint8_t>(p >> 4));
}

void SampleOffsetRow(ReplayState& state, ChannelState& c, uint8_t p) { TrackerSampleOffset(state, c, p); }

void PositionJump(ReplayState& state, ChannelState&, uint8_t p) {
  state.song.OrderPosition = p;
  state.song.BreakRow = 0;
  state.song.positionChange = true;
}

void SetVolume(ReplayState&, ChannelState& c, uint8_t p) { c.tracker.volume = std::min<uint16_t>(p, kVolumeMax); }

void PatternBreak(ReplayState& state, ChannelState&, uint8_t p) {
  const unsigned row = 10u * (p >> 4) + (p & 0x0Fu);
  state.song.BreakRow = row > 63 ? 0 : static_cast<uint16_t>(row);
  state.song.positionChange = true;
}

void SpeedOrTempo(ReplayState& state, ChannelState&, uint8_t p) {
  // F00 would stop the Amiga tracker; players play on.
  if (p == 0) return;
  if (p < 0x20) {
    state.song.Speed = p;
    state.song.TickCountdown = p;
    return;
  }
  // The Amiga tracker's timer takes a new tempo from its next tick; PC trackers at once.
  if (Pc(state)) {
    state.clock.TickStep = TrackerTickStep(p);
  } else {
    state.song.pendingTempo = p;
  }
}

void Extended(ReplayState& state, ChannelState& c, uint8_t p) { TrackerExtendedTable[p >> 4](state, c, p & 0x0Fu); }

// E commands.

void FineSlideUp(ReplayState& state, ChannelState& c, uint8_t x) {
  if (RowTick(state)) SlideUpBy(state, c, x);
}

void FineSlideDown(ReplayState& state, ChannelState& c, uint8_t x) {
  if (RowTick(state)) SlideDownBy(state, c, x);
}

void Glissando(ReplayState&, ChannelState& c, uint8_t x) {
  c.tracker.glissFunk = static_cast<uint8_t>((c.tracker.glissFunk & 0xF0u) | x);
}

void VibratoWaveform(ReplayState&, ChannelState& c, uint8_t x) {
  c.tracker.waveControl = static_cast<uint8_t>((c.tracker.waveControl & 0xF0u) | x);
}

void Finetune(ReplayState& state, ChannelState& c, uint8_t x) { TrackerSetFinetune(state, c, x); }

// E60 marks the loop's start row on this channel; E6x goes back there x times. The count is the
// channel's own and survives a pattern break (so a loop broken out of resumes its count later).
void PatternLoop(ReplayState& state, ChannelState& c, uint8_t x) {
  if (!RowTick(state)) return;
  SongVariables& song = state.song;
  ChannelState::Tracker& t = c.tracker;
  if (x == 0) {
    t.loopRow = static_cast<uint8_t>(song.lastRow);
    return;
  }
  if (t.loopCount == 0) {
    t.loopCount = x;
  } else if (--t.loopCount == 0) {
    return;
  }
  song.BreakRow = t.loopRow;
  song.loopBack = true;
}

void TremoloWaveform(ReplayState&, ChannelState& c, uint8_t x) {
  c.tracker.waveControl = static_cast<uint8_t>((c.tracker.waveControl & 0x0Fu) | (x << 4));
}

// E8x pans in PC trackers; the Amiga tracker has no use for it.
void CoarsePanning(ReplayState& state, ChannelState& c, uint8_t x) {
  if (Pc(state)) SetPan(c, x);
}

// Every x ticks from the row's start; not on the row's own tick when the cell has a note (it has
// just started).
void Retrigger(ReplayState& state, ChannelState& c, uint8_t x) {
  if (x == 0) return;
  if (RowTick(state) && c.tracker.note != 0) return;
  if (state.song.tick % x == 0) TrackerRetrigger(state, c);
}

void FineVolumeUp(ReplayState& state, ChannelState& c, uint8_t x) {
  if (RowTick(state)) c.tracker.volume = std::min<uint16_t>(static_cast<uint16_t>(c.tracker.volume + x), kVolumeMax);
}

void FineVolumeDown(ReplayState& state, ChannelState& c, uint8_t x) {
  if (RowTick(state)) c.tracker.volume = c.tracker.volume < x ? 0 : static_cast<uint16_t>(c.tracker.volume - x);
}

// The cut silences the channel; its period stays.
void NoteCut(ReplayState& state, ChannelState& c, uint8_t x) {
  if (state.song.tick == x) c.tracker.volume = 0;
}

// The note the row held back starts at tick x; a delay of the speed or more never starts it (its
// period is heard from the next row on, as the voice plays on).
void NoteDelay(ReplayState& state, ChannelState& c, uint8_t x) {
  if (state.song.tick == x && c.tracker.note != 0) TrackerRetrigger(state, c);
}

void PatternDelay(ReplayState& state, ChannelState&, uint8_t x) {
  if (RowTick(state) && state.song.patternDelayLeft == 0) state.song.patternDelay = static_cast<uint8_t>(x + 1);
}

void InvertLoop(ReplayState& state, ChannelState& c, uint8_t x) {
  if (!RowTick(state)) return;
  c.tracker.glissFunk = static_cast<uint8_t>((x << 4) | (c.tracker.glissFunk & 0x0Fu));
  if (x != 0) TrackerInvertLoop(state, c);
}

}  // namespace

const std::array<TrackerHandler, 16> TrackerRowTable = {
    Period,           // 0
    Period,           // 1
    Period,           // 2
    Period,           // 3
    Period,           // 4: no displacement on the row's own tick
    Period,           // 5
    Period,           // 6
    Period,           // 7
    Panning,          // 8
    SampleOffsetRow,  // 9
    Period,           // A
    PositionJump,     // B
    SetVolume,        // C
    PatternBreak,     // D
    Extended,         // E
    SpeedOrTempo,     // F
};

const std::array<TrackerHandler, 16> TrackerTickTable = {
    Arpeggio,               // 0
    SlideUp,                // 1
    SlideDown,              // 2
    TonePortamento,         // 3
    Vibrato,                // 4
    PortamentoVolumeSlide,  // 5
    VibratoVolumeSlide,     // 6
    Tremolo,                // 7
    Period,                 // 8
    Period,                 // 9
    VolumeSlide,            // A
    Period,                 // B
    Period,                 // C
    Period,                 // D
    Extended,               // E
    Period,                 // F
};

const std::array<TrackerHandler, 16> TrackerExtendedTable = {
    Nothing,          // 0: the Amiga's filter
    FineSlideUp,      // 1
    FineSlideDown,    // 2
    Glissando,        // 3
    VibratoWaveform,  // 4
    Finetune,         // 5
    PatternLoop,      // 6
    TremoloWaveform,  // 7
    CoarsePanning,    // 8
    Retrigger,        // 9
    FineVolumeUp,     // A
    FineVolumeDown,   // B
    NoteCut,          // C
    NoteDelay,        // D
    PatternDelay,     // E
    InvertLoop,       // F
};

uint16_t TrackerNotePeriod(const ReplayState& state, const ChannelState& c, uint16_t cellPeriod) {
  if (Pc(state)) return WidePeriod(c.finetuneRow, WideNoteIndex(0, cellPeriod));
  return TrackerPeriodAt(c.finetuneRow, TrackerNoteIndex(0, cellPeriod));
}

void TrackerSetPortamentoTarget(const ReplayState& state, ChannelState& c, uint16_t cellPeriod) {
  ChannelState::Tracker& t = c.tracker;
  const uint16_t ft = c.finetuneRow;
  if (Pc(state)) {
    t.wantedPeriod = WidePeriod(ft, WideNoteIndex(ft, cellPeriod));
  } else {
    unsigned i = std::min<unsigned>(TrackerNoteIndex(ft, cellPeriod), kNoteCount - 1);
    // The Amiga tracker's search in a negative finetune's row lands one note low; it steps back.
    if ((ft & 8u) != 0 && i > 0) --i;
    t.wantedPeriod = FinetunePeriodTable[ft][i];
  }
  t.portaDown = c.period > t.wantedPeriod;
  if (c.period == t.wantedPeriod) t.wantedPeriod = 0;
}

void TrackerSampleOffset(ReplayState&, ChannelState& c, uint8_t p) {
  ChannelState::Tracker& t = c.tracker;
  if (p != 0) t.offsetMemory = p;
  const uint32_t offset = uint32_t{t.offsetMemory} << 8;
  if (offset < t.length) {
    t.length = static_cast<uint16_t>(t.length - offset);
    t.start = static_cast<uint16_t>(t.start + offset);
  } else {
    // Beyond the end the tracker plays two bytes and goes on into the loop: silence without one.
    t.length = 0;
  }
}

void TrackerRetrigger(const ReplayState& state, ChannelState& c) {
  ChannelState::Tracker& t = c.tracker;
  c.trigger = TriggerNote;
  state.TrackerSound(c, c.period);
  // The voice's end and loop registers are rewritten when they belong to another instrument.
  c.prevInstrument = t.voiceInstrument;
  t.voiceInstrument = c.instrument;
  t.swapInstrument = 0;
  t.voiceSilent = c.sampleEnd == 0;
  c.sampleOffset = t.length == 0 ? (c.voiceMode != 0 ? c.loopStart : c.sampleEnd) : t.start;
}

void TrackerSetFinetune(ReplayState&, ChannelState& c, uint8_t x) { c.finetuneRow = x & 0x0Fu; }

// Every tick the invert-loop speed adds up; each time it passes 128 one byte of the loop is flipped in
// the card's memory, a byte further on each time.
void TrackerInvertLoop(ReplayState& state, ChannelState& c) {
  static constexpr std::array<uint8_t, 16> kFunkTable = {0, 5, 6, 7, 8, 10, 11, 13, 16, 19, 22, 26, 32, 43, 64, 128};
  ChannelState::Tracker& t = c.tracker;
  const uint8_t speed = t.glissFunk >> 4;
  if (speed == 0 || c.voiceMode == 0) return;
  t.funkCount = static_cast<uint8_t>(t.funkCount + kFunkTable[speed]);
  if ((t.funkCount & 0x80u) == 0) return;
  t.funkCount = 0;
  const uint16_t loopLength = static_cast<uint16_t>(c.sampleEnd - c.loopStart);
  if (loopLength == 0) return;
  t.funkPos = static_cast<uint16_t>((t.funkPos + 1) % loopLength);
  state.invertAt.push_back(c.sampleStart + c.loopStart + t.funkPos);
}

uint32_t TrackerTickStep(uint16_t bpm) {
  // Interrupts come 1193182 / 1193 times a second; ticks 2 x bpm / 5.
  constexpr uint64_t kPitHz = 1193182, kDivisor = 1193;
  const uint64_t numerator = (uint64_t{2} * bpm * kDivisor) << 32;
  const uint64_t denominator = 5 * kPitHz;
  return static_cast<uint32_t>((numerator + denominator / 2) / denominator);
}

}  // namespace virdanix::music
