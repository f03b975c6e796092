#pragma once
// One record per module channel; channel n drives card voice n. Tick work writes it, the voice
// stages bring it to the card.
#include <array>
#include <cstdint>

namespace virdanix::music {

enum Trigger : uint16_t {
  TriggerNone = 0,
  TriggerInstrument = 1,  // an instrument number came without a new note
  TriggerNote = 2,        // start the note from the beginning of its sample
};

struct ChannelState {
  uint32_t sampleStart = 0;
  uint16_t frequency = 0;
  uint16_t volume = 0;
  uint16_t lastVolume = 0;
  uint16_t finetuneRow = 0;
  uint16_t loopStart = 0;
  uint16_t loopLength = 0;
  uint16_t sampleEnd = 0;
  uint16_t period = 0;
  uint8_t command = 0;
  uint8_t parameter = 0;
  uint8_t vibratoPos = 0;
  uint8_t vibratoDepth = 0;
  uint8_t vibratoSpeed = 0;
  uint16_t targetPeriod = 0;
  uint8_t portaSpeed = 0;
  uint16_t tickCount = 0;
  uint8_t instrument = 0;
  uint8_t prevInstrument = 0;
  std::array<uint16_t, 3> arpPeriods{};
  uint16_t arpStep = 0;
  uint16_t trigger = TriggerNone;
  uint16_t voiceMode = 0;
  uint16_t sampleOffset = 0;
};

}  // namespace virdanix::music
