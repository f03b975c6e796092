#include "music/RowProcessing.h"

#include <algorithm>

#include "music/RowEffects.h"

namespace virdanix::music {

namespace {

constexpr uint8_t kRestartLimit = 120;

void TakeInstrument(ChannelState& c, uint8_t i, const Instrument& instrument) {
  TakeSample(c, i, instrument);
  c.volume = std::min<uint16_t>(instrument.DefaultVolume, 63);
  c.trigger = TriggerInstrument;
}

}  // namespace

void TakeSample(ChannelState& c, uint8_t i, const Instrument& instrument) {
  c.prevInstrument = c.instrument;
  c.instrument = i;
  c.sampleStart = instrument.DramAddress;
  // Only the low four bits name a finetune; a damaged byte must not pick a row beyond the table.
  c.finetuneRow = static_cast<uint16_t>(instrument.Finetune & 0x0Fu);
  c.voiceMode = 0x00;
  c.sampleEnd = instrument.SampleLength;
  c.loopStart = instrument.LoopStart;
  c.loopLength = instrument.LoopLength;
  // A looped sample ends at its loop's end (the loader keeps that within the sample).
  if (Loops(instrument)) {
    c.voiceMode = 0x08;
    c.sampleEnd = static_cast<uint16_t>(c.loopStart + c.loopLength);
  }
}

void StartNextPattern(ReplayState& state) {
  SongVariables& song = state.song;
  const ModuleInfo& module = state.module;
  // A header may claim more positions than the order table holds.
  const uint8_t songLength = std::min(module.SongLength, kOrderCount);
  const bool restarted = static_cast<uint8_t>(song.OrderPosition) >= songLength;
  if (restarted) song.OrderPosition = module.RestartPosition < kRestartLimit ? module.RestartPosition : 0;
  if (song.patternsStarted > 0 && (restarted || song.OrderPosition <= song.lastPlayedPosition)) ++song.orderWraps;
  song.lastPlayedPosition = song.OrderPosition;
  ++song.patternsStarted;
  const uint32_t rowBytes = static_cast<uint32_t>(module.ChannelCount) * kCellBytes;
  song.RowPointer = module.OrderTable[song.OrderPosition] * kRowsPerPattern * rowBytes;
  song.patternBase = song.RowPointer;
  song.PatternRow = song.BreakRow;
  song.RowPointer += song.BreakRow * rowBytes;
  song.BreakRow = 0;
  song.OrderPosition = static_cast<uint16_t>(song.OrderPosition + 1);
}

void DecodeCell(ReplayState& state, ChannelState& c, const Cell& cell) {
  const auto [b0, b1, b2, b3] = cell;
  c.lastVolume = c.volume;

  const auto i = static_cast<uint8_t>((b0 & 0xF0u) + (b2 >> 4));
  if (i != 0) TakeInstrument(c, i, state.module.InstrumentNumber(i));

  const uint8_t cmd = b2 & 0x0Fu;
  const auto p = static_cast<uint16_t>(((b0 << 8) | b1) & 0x0FFF);
  if (p != 0) {
    c.targetPeriod = FinetunePeriodTable[c.finetuneRow][NoteOf(p)];
    if (cmd == kCommandPortamento || cmd == kCommandPortamentoVolumeSlide) {
      // The note is only the portamento's target.
    } else if (cmd == kCommandExtended && (b3 & 0xF0u) == (kExtendedNoteDelay << 4)) {
      c.trigger = TriggerNone;
    } else {
      c.trigger = TriggerNote;
      c.vibratoPos = 0;
      c.period = c.targetPeriod;
      c.frequency = state.FrequencyOf(c.period);
    }
  }

  c.arpStep = 0;
  c.command = cmd;
  c.parameter = b3;
  const uint8_t sub = b3 >> 4;
  if (c.command >= 7 &&
      !(c.command == kCommandExtended && (sub == kExtendedNoteCut || sub == kExtendedNoteDelay))) {
    c.frequency = state.FrequencyOf(c.period);  // ends a vibrato's or an arpeggio's displacement
  }

  if (c.command == kCommandExtended) {
    RowExtendedTable[sub](state, c, b3 & 0x0Fu);
  } else {
    RowEffectTable[c.command](state, c, b3);
  }
  c.tickCount = 0;
}

}  // namespace virdanix::music
