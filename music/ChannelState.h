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

  // Tracker rules only: what the 4-channel tracker keeps per channel beside the fields above, which
  // keep their meaning (`period` the channel's period, `frequency` and `volume` what the voice is given).
  struct Tracker {
    uint16_t note = 0;          // the cell's period on the row read last, 0 for none
    uint16_t volume = 0;        // the channel's volume, 0 to 64; tremolo sounds around it
    uint16_t start = 0;         // where a note starts, bytes from `sampleStart` (moved on by effect 9)
    uint16_t length = 0;        // bytes a note plays from `start` before it loops or ends
    uint16_t wantedPeriod = 0;  // tone portamento target, 0 once reached
    bool portaDown = false;     // the target is a smaller period
    uint8_t vibratoCommand = 0; // remembered speed (high nibble) and depth
    uint8_t tremoloCommand = 0;
    uint8_t tremoloPos = 0;
    uint8_t waveControl = 0;    // vibrato waveform in bits 0-2, tremolo's in bits 4-6
    uint8_t glissFunk = 0;      // glissando in the low nibble, invert-loop speed in the high one
    uint8_t funkCount = 0;
    uint16_t funkPos = 0;       // byte of the loop the invert loop flips next, from the loop start
    uint8_t offsetMemory = 0;
    uint8_t loopRow = 0;
    uint8_t loopCount = 0;
    uint8_t voiceInstrument = 0;  // the instrument whose sample the voice has been given
    // The Amiga tracker's sample swap: the instrument whose loop the voice goes on with where what it
    // plays now ends (0 for none), and where the voice was when the replay last looked.
    uint8_t swapInstrument = 0;
    bool swapWatched = false;
    uint32_t swapLastPosition = 0;
    bool voiceSilent = true;      // the voice plays no sample: none yet, an empty one, or a swap's end
    uint8_t pan = 0;              // 0 left to 15 right, from effect 8 or E8
    bool panChanged = false;
    // The pitch the channel sounds (TrackerPitchTable; `frequency` is the register value nearest it);
    // the pitch the voice stage gave the voice, the register value it wrote for it, and how far the
    // voice has gone beyond where that pitch would have it since its note started (2^-16 of the
    // register's unit times interrupts).
    uint32_t pitch = 0;
    uint32_t voicePitch = 0;
    uint16_t frequencyWritten = 0;
    int64_t pitchLead = 0;
    bool rampPending = false;     // the voice's volume ramp has yet to end and be made exact
    bool fading = false;          // the fade voice plays the note before, fading out
  } tracker{};
};

}  // namespace virdanix::music
