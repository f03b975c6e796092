#pragma once
// What the inspector shows of the machine at one retrace: the card's voices, the replay's place, the
// VGA's pages and DAC, the timer, and where the show stands. Plain values, copied out of the machine
// and the program, so that a panel can draw it on any thread and a test can make one by hand.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/notation/Patterns.h"
#include "music/ModuleInfo.h"

namespace virdanix::host::inspect {

// The show's parts in the order they come.
enum class Phase : uint8_t {
  kDialogue,       // the banner and the sound-card question, in text mode
  kTextFade,       // the text colours fading to black
  kPictureFadeIn,  // the picture's colours coming up
  kPageWrite,      // a text page typed onto the hidden page
  kPageFadeIn,     // the flip done, its text fading in
  kPageHold,
  kPageFadeOut,
  kEnd,            // the end screen, in text mode again
};

std::string_view PhaseName(Phase phase);

struct VoiceFacts {
  bool mixed = false;    // among the card's active voices
  bool moving = false;   // its stop bits clear: the position moves
  bool looping = false;
  bool ramping = false;
  uint8_t sample = 0;    // the module's sample number on this voice, 0 where the music does not say
  uint16_t frequency = 0;  // register 01h
  int note = -1;         // semitones above C-1 of the period the frequency plays, -1 for none
  int cents = 0;         // how far the frequency is from that note
  uint16_t volume = 0;   // 12 bits
  uint8_t pan = 7;       // 0 left to 15 right
  // Byte addresses in the card's memory; the sample's own start where the music says which it is.
  uint32_t position = 0;
  uint32_t loopStart = 0;
  uint32_t end = 0;
  uint32_t sampleStart = 0;
  friend bool operator==(const VoiceFacts&, const VoiceFacts&) = default;
};

struct ReplayFacts {
  bool running = false;  // the replay's handler takes the timer interrupts
  bool rowPlayed = false;  // a row has been read since it started
  uint8_t order = 0;       // the order position of the row playing
  uint8_t songLength = 0;
  uint8_t pattern = 0;
  uint8_t row = 0;
  uint16_t speed = 0;    // ticks a row
  uint16_t tempo = 0;    // beats a minute, 2.5 x the tick rate
  uint8_t channels = 0;
  std::array<notation::PatternCell, music::kMaxChannels> cells{};  // the row playing
};

struct VgaFacts {
  bool textMode = true;
  uint16_t startAddress = 0;
  uint8_t shownPage = 0;   // of the two pages of the planar screen
  uint8_t drawnPage = 1;   // the one the text is typed on
  uint32_t flips = 0;      // start address changes seen in the planar mode
  uint64_t lastFlipFrame = 0;
  std::array<uint8_t, 768> dac{};
};

struct FadeFacts {
  uint8_t textFadeStep = 0;   // 0 to 64: the start-up's fade of the text colours to black
  uint8_t pictureFadeLeft = 0;  // frames of the picture's fade-in still to come
  uint8_t pageFadeLevel = 0;    // 0 the page's text at full colour, 64 gone
  uint8_t textPage = 0;         // the page of text being typed or shown, from 1; 0 for none
  uint8_t textPages = 0;
};

struct TimerFacts {
  uint32_t divisor = 65536;
  double pitHz = 0;
  uint64_t irq0Count = 0;     // IRQ0s since the program set a fast rate (the card trace's T)
  uint32_t replayPerSecond = 0;  // IRQ0s that reached the replay's handler in the last second
  uint32_t biosPerSecond = 0;    // timer ticks the BIOS counted in the last second
};

struct Snapshot {
  uint64_t frame = 0;  // retraces since power-on
  Phase phase = Phase::kDialogue;
  bool cardRunning = false;
  unsigned activeVoices = 14;
  uint32_t mixRate = 44100;
  std::array<VoiceFacts, 32> voices{};
  ReplayFacts replay;
  VgaFacts vga;
  FadeFacts fade;
  TimerFacts timer;
};

// The note a voice's frequency plays at the card's mix rate, as the nearest note of the tracker's
// scale (semitones from C-1) and how far off it is in cents; -1 for a voice that does not move.
struct NotePitch {
  int note = -1;
  int cents = 0;
};
NotePitch PitchOf(uint16_t frequency, uint32_t mixRate);

// The note's name in tracker notation ("C-2"), "---" for none.
const std::string& NoteText(int note);

// A 12-bit volume as a level in dB (0 the loudest), minus infinity for silence.
double LevelDb(uint16_t volume12);

}  // namespace virdanix::host::inspect
