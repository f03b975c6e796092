#include "music/TickEffects.h"

#include <algorithm>

namespace virdanix::music {

namespace {

uint16_t LowerLimit(const ChannelState& c) { return FinetunePeriodTable[c.finetuneRow][kNoteCount - 1]; }
uint16_t UpperLimit(const ChannelState& c) { return FinetunePeriodTable[c.finetuneRow][0]; }

void Nothing(ReplayState&, ChannelState&, uint8_t) {}

void Arpeggio(ReplayState& state, ChannelState& c, uint8_t) {
  c.frequency = state.FrequencyOf(c.arpPeriods[c.arpStep]);
}

void SlideUp(ReplayState& state, ChannelState& c, uint8_t p) {
  const uint16_t lower = LowerLimit(c);
  const uint16_t q = c.period < p ? lower : std::max<uint16_t>(static_cast<uint16_t>(c.period - p), lower);
  c.period = q;
  c.frequency = state.FrequencyOf(q);
}

void SlideDown(ReplayState& state, ChannelState& c, uint8_t p) {
  const uint16_t q = std::min<uint16_t>(static_cast<uint16_t>(c.period + p), UpperLimit(c));
  c.period = q;
  c.frequency = state.FrequencyOf(q);
}

void TonePortamentoBy(ReplayState& state, ChannelState& c, uint8_t s) {
  const uint16_t t = c.targetPeriod;
  if (c.period < t) {
    c.period = std::min<uint16_t>(static_cast<uint16_t>(c.period + s), t);
  } else if (c.period > t) {
    c.period = c.period - t < s ? t : static_cast<uint16_t>(c.period - s);
  }
  c.frequency = state.FrequencyOf(c.period);
}

void VibratoBy(ReplayState& state, ChannelState& c, uint8_t p) {
  const uint8_t d = p & 0x0Fu;
  c.vibratoPos = static_cast<uint8_t>(c.vibratoPos + ((p & 0xF0u) >> 2));
  const unsigned i = (c.vibratoPos >> 2) & 31u;
  const auto delta = static_cast<uint16_t>((VibratoSine[i] * d) >> 7);
  // After a note cut the period is 0 and the subtraction wraps round to the upper limit.
  uint16_t v = (c.vibratoPos & 0x80u) == 0 ? static_cast<uint16_t>(c.period - delta)
                                          : static_cast<uint16_t>(c.period + delta);
  v = std::clamp(v, LowerLimit(c), UpperLimit(c));
  c.frequency = state.FrequencyOf(v);
}

// Both nibbles apply, unlike effect A.
void SlideVolumeBothWays(ChannelState& c, uint8_t p) {
  const int v = c.volume + (p >> 4) - (p & 0x0F);
  c.volume = static_cast<uint16_t>(std::clamp(v, 0, 63));
}

void TonePortamento(ReplayState& state, ChannelState& c, uint8_t p) { TonePortamentoBy(state, c, p); }

void Vibrato(ReplayState& state, ChannelState& c, uint8_t p) { VibratoBy(state, c, p); }

void VolumeSlideTonePortamento(ReplayState& state, ChannelState& c, uint8_t p) {
  SlideVolumeBothWays(c, p);
  TonePortamentoBy(state, c, c.portaSpeed);
}

void VolumeSlideVibrato(ReplayState& state, ChannelState& c, uint8_t p) {
  SlideVolumeBothWays(c, p);
  VibratoBy(state, c, static_cast<uint8_t>(c.vibratoDepth | c.vibratoSpeed));
}

void VolumeSlide(ReplayState&, ChannelState& c, uint8_t p) {
  const uint8_t u = p >> 4;
  const uint8_t w = p & 0x0Fu;
  const int v = u != 0 ? c.volume + u : c.volume - w;
  c.volume = static_cast<uint16_t>(std::clamp(v, 0, 63));
}

void Retrigger(ReplayState&, ChannelState& c, uint8_t x) {
  if (x != static_cast<uint8_t>(c.tickCount)) return;
  c.tickCount = 0;
  c.trigger = TriggerNote;
}

void NoteCut(ReplayState&, ChannelState& c, uint8_t x) {
  if (x != static_cast<uint8_t>(c.tickCount)) return;
  c.period = 0;
  c.frequency = 0;
}

void NoteDelay(ReplayState& state, ChannelState& c, uint8_t x) {
  if (x != static_cast<uint8_t>(c.tickCount)) return;
  c.trigger = TriggerNote;
  c.vibratoPos = 0;
  c.period = c.targetPeriod;
  c.frequency = state.FrequencyOf(c.period);
}

}  // namespace

const std::array<TickHandler, 16> TickEffectTable = {
    Arpeggio,                   // 0
    SlideUp,                    // 1
    SlideDown,                  // 2
    TonePortamento,             // 3
    Vibrato,                    // 4
    VolumeSlideTonePortamento,  // 5
    VolumeSlideVibrato,         // 6
    Nothing,                    // 7
    Nothing,                    // 8
    Nothing,                    // 9
    VolumeSlide,                // A
    Nothing,                    // B
    Nothing,                    // C
    Nothing,                    // D
    Nothing,                    // E: TickExtendedTable
    Nothing,                    // F
};

const std::array<TickHandler, 16> TickExtendedTable = {
    Nothing,    // 0
    Nothing,    // 1
    Nothing,    // 2
    Nothing,    // 3
    Nothing,    // 4
    Nothing,    // 5
    Nothing,    // 6
    Nothing,    // 7
    Nothing,    // 8
    Retrigger,  // 9
    Nothing,    // A
    Nothing,    // B
    NoteCut,    // C
    NoteDelay,  // D
    Nothing,    // E
    Nothing,    // F
};

void EffectTick(ReplayState& state) {
  for (uint16_t n = 0; n < state.module.ChannelCount; ++n) {
    ChannelState& c = state.channels[n];
    c.lastVolume = c.volume;
    c.tickCount = static_cast<uint16_t>(c.tickCount + 1);
    c.arpStep = c.arpStep + 1 == 3 ? 0 : static_cast<uint16_t>(c.arpStep + 1);
    if (c.command == 0 && c.parameter == 0) continue;
    if (c.command == 0xE) {
      TickExtendedTable[c.parameter >> 4](state, c, c.parameter & 0x0Fu);
    } else {
      TickEffectTable[c.command](state, c, c.parameter);
    }
  }
}

}  // namespace virdanix::music
