#include "music/RowEffects.h"

#include <algorithm>

namespace virdanix::music {

namespace {

constexpr uint8_t kLastNote = kNoteCount - 1;

void Nothing(ReplayState&, ChannelState&, uint8_t) {}

void ArpeggioSetUp(ReplayState&, ChannelState& c, uint8_t p) {
  const PeriodRow& row = FinetunePeriodTable[c.finetuneRow];
  const uint8_t b = NoteOf(c.period);
  c.arpPeriods[0] = row[b];
  c.arpPeriods[1] = row[std::min<unsigned>(b + (p >> 4), kLastNote)];
  c.arpPeriods[2] = row[std::min<unsigned>(b + (p & 0x0Fu), kLastNote)];
}

void PortamentoSpeed(ReplayState&, ChannelState& c, uint8_t p) {
  if (p == 0) p = c.portaSpeed;
  c.portaSpeed = p;
  c.parameter = p;
}

void VibratoSpeedAndDepth(ReplayState&, ChannelState& c, uint8_t p) {
  uint8_t d = p & 0x0Fu;
  uint8_t s = p & 0xF0u;
  if (d == 0) d = c.vibratoDepth;
  if (s == 0) s = c.vibratoSpeed;
  c.vibratoDepth = d;
  c.vibratoSpeed = s;
  c.parameter = static_cast<uint8_t>(d | s);
}

void SampleOffset(ReplayState&, ChannelState& c, uint8_t p) {
  auto o = static_cast<uint16_t>(p * 256u);
  // An instrument without sample data has no place to move to.
  if (c.sampleEnd == 0) {
    o = 0;
  } else if (o >= c.sampleEnd) {
    o = static_cast<uint16_t>(c.sampleEnd - 1);
  }
  c.sampleOffset = o;
}

void PositionJump(ReplayState& state, ChannelState&, uint8_t p) {
  state.song.PatternRow = 63;
  state.song.OrderPosition = p;
}

void SetVolume(ReplayState&, ChannelState& c, uint8_t p) { c.volume = std::min<uint16_t>(p, 63); }

void PatternBreak(ReplayState& state, ChannelState&, uint8_t p) {
  state.song.PatternRow = 63;
  if (p >= 0x64) p = 0x63;
  state.song.BreakRow = std::min<uint16_t>(static_cast<uint16_t>(10 * (p >> 4) + (p & 0x0Fu)), 63);
}

void SpeedOrTempo(ReplayState& state, ChannelState&, uint8_t p) {
  if (p == 0) return;
  if (p <= 0x1F) {
    state.song.Speed = p;
    state.song.TickCountdown = p;
    return;
  }
  state.clock.TickStep = TickStepForRate(static_cast<uint16_t>((2 * p) / 5));
}

void FineSlideUp(ReplayState&, ChannelState& c, uint8_t x) {
  const uint16_t lowest = FinetunePeriodTable[c.finetuneRow][kLastNote];
  c.period = c.period < x ? lowest : std::max<uint16_t>(static_cast<uint16_t>(c.period - x), lowest);
}

void FineSlideDown(ReplayState&, ChannelState& c, uint8_t x) {
  const uint16_t highest = FinetunePeriodTable[c.finetuneRow][0];
  c.period = std::min<uint16_t>(static_cast<uint16_t>(c.period + x), highest);
}

void FineVolumeUp(ReplayState&, ChannelState& c, uint8_t x) {
  c.volume = std::min<uint16_t>(static_cast<uint16_t>(c.volume + x), 63);
}

void FineVolumeDown(ReplayState&, ChannelState& c, uint8_t x) {
  c.volume = c.volume < x ? 0 : static_cast<uint16_t>(c.volume - x);
}

}  // namespace

uint32_t TickStepForRate(uint16_t rate) {
  const uint32_t scaled = static_cast<uint32_t>(rate) << 16;
  const uint32_t high = scaled / 1000u;
  const uint32_t low = ((scaled % 1000u) << 16) / 1000u;
  return (high << 16) | low;
}

const std::array<RowHandler, 16> RowEffectTable = {
    ArpeggioSetUp,         // 0
    Nothing,               // 1
    Nothing,               // 2
    PortamentoSpeed,       // 3
    VibratoSpeedAndDepth,  // 4
    Nothing,               // 5
    Nothing,               // 6
    Nothing,               // 7
    Nothing,               // 8
    SampleOffset,          // 9
    Nothing,               // A
    PositionJump,          // B
    SetVolume,             // C
    PatternBreak,          // D
    Nothing,               // E: RowExtendedTable
    SpeedOrTempo,          // F
};

const std::array<RowHandler, 16> RowExtendedTable = {
    Nothing,         // 0
    FineSlideUp,     // 1
    FineSlideDown,   // 2
    Nothing,         // 3
    Nothing,         // 4
    Nothing,         // 5
    Nothing,         // 6
    Nothing,         // 7
    Nothing,         // 8
    Nothing,         // 9
    FineVolumeUp,    // A
    FineVolumeDown,  // B
    Nothing,         // C: on the other ticks
    Nothing,         // D: on the other ticks
    Nothing,         // E
    Nothing,         // F
};

}  // namespace virdanix::music
