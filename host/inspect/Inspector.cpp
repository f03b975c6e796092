#include "host/inspect/Inspector.h"

#include <algorithm>
#include <mutex>

#include "effects/PageWriter.h"
#include "machine/Bios.h"
#include "machine/GusCard.h"
#include "machine/Memory.h"
#include "machine/Pc.h"
#include "machine/Pit.h"
#include "machine/Time.h"
#include "machine/Vga.h"

namespace virdanix::host::inspect {
namespace {

constexpr uint8_t kRunBits = machine::gus::kStopped | machine::gus::kStop;
constexpr uint16_t kPlanarPageBytes = 320 / 4;  // a page's width in the CRTC's byte addresses
constexpr uint8_t kFullComponent = 63;
constexpr uint32_t kTimerVector = 8 * 4;
constexpr uint16_t kPageChars = 100;
constexpr uint8_t kTextPages = effects::kPageTextBytes / kPageChars;

uint32_t ByteAddress(const machine::gus::GusVoice& voice, uint8_t high, uint8_t low) {
  return (uint32_t{voice.Read(high)} << 16 | voice.Read(low)) >> 9;
}

// Scales a count over some retraces to a second of 70.086 retraces.
uint32_t PerSecond(uint64_t count, uint64_t retraces) {
  if (retraces == 0) return 0;
  const double retraceHz = static_cast<double>(machine::kDotHz) / machine::Vga::kDotsPerFrame;
  return static_cast<uint32_t>(static_cast<double>(count) * retraceHz / static_cast<double>(retraces) + 0.5);
}

}  // namespace

const Snapshot& Inspector::Take(uint64_t frame) {
  snapshot_.frame = frame;
  {
    const std::lock_guard lock(pc_.cpuLock());
    TakeCard();
    TakeTimer();
    const bool replayRunning = program_ != nullptr && program_->MusicEnabled == 1 &&
                               program_->music.State().clock.OldTimerVector != machine::FarPtr{} &&
                               pc_.memory().Read16(kTimerVector) != program_->music.State().clock.OldTimerVector.offset;
    if (program_ != nullptr) TakeReplay(program_->music.State(), replayRunning);
    else snapshot_.replay = {};
    if (!replayRunning) snapshot_.timer.replayPerSecond = 0;
  }
  TakeVga(frame);
  TakePhase();
  ++taken_;
  return snapshot_;
}

void Inspector::TakeCard() {
  const machine::GusCard& card = pc_.gus();
  snapshot_.cardRunning = card.Running();
  snapshot_.activeVoices = card.ActiveVoices();
  snapshot_.mixRate = static_cast<uint32_t>(machine::kGusClockHz / card.ActiveVoices());
  for (unsigned n = 0; n < snapshot_.voices.size(); ++n) {
    const machine::gus::GusVoice& voice = card.Voice(n);
    VoiceFacts& facts = snapshot_.voices[n];
    const uint16_t control = voice.Read(machine::gus::kVoiceControl);
    facts.mixed = n < card.ActiveVoices();
    facts.moving = (control & kRunBits) == 0 && card.Running();
    facts.looping = (control & machine::gus::kLoop) != 0;
    facts.ramping = (voice.Read(machine::gus::kRampControl) & kRunBits) == 0 && card.Running();
    facts.frequency = voice.Read(machine::gus::kFrequency);
    const NotePitch pitch = facts.moving ? PitchOf(facts.frequency, snapshot_.mixRate) : NotePitch{};
    facts.note = pitch.note;
    facts.cents = pitch.cents;
    facts.volume = static_cast<uint16_t>(voice.Read(machine::gus::kVolume) >> 4);
    facts.pan = static_cast<uint8_t>(voice.Read(machine::gus::kPan));
    facts.position = ByteAddress(voice, machine::gus::kPositionHigh, machine::gus::kPositionLow);
    facts.loopStart = ByteAddress(voice, machine::gus::kStartHigh, machine::gus::kStartLow);
    facts.end = ByteAddress(voice, machine::gus::kEndHigh, machine::gus::kEndLow);
    facts.sample = 0;
    facts.sampleStart = 0;
  }
}

void Inspector::TakeReplay(const music::ReplayState& replay, bool running) {
  ReplayFacts& facts = snapshot_.replay;
  const music::SongVariables& song = replay.song;
  facts.running = running;
  facts.songLength = replay.module.SongLength;
  facts.channels = static_cast<uint8_t>(std::min<uint16_t>(replay.module.ChannelCount, music::kMaxChannels));
  facts.speed = song.Speed;
  // TickStep is the tick rate x 2^32 / 1000: a tick for every so many of the 1000 interrupts a second.
  const double tickHz = static_cast<double>(replay.clock.TickStep) * 1000.0 / 4294967296.0;
  facts.tempo = static_cast<uint16_t>(tickHz * 2.5 + 0.5);
  // The replay has moved past the row it read and past the order position of its pattern.
  const bool rowPlayed = song.patternsStarted > 0 && song.PatternRow > 0 && song.OrderPosition > 0;
  const auto order = static_cast<uint8_t>(song.OrderPosition - 1);
  const auto row = static_cast<uint8_t>(song.PatternRow - 1);
  if (rowPlayed && (!facts.rowPlayed || order != facts.order || row != facts.row)) {
    facts.pattern = replay.module.OrderTable[order % music::kOrderCount];
    const auto cells = notation::ReadPatternRow(pc_, replay.module, facts.pattern, row);
    std::copy_n(cells.begin(), std::min<size_t>(cells.size(), facts.cells.size()), facts.cells.begin());
  }
  facts.rowPlayed = rowPlayed;
  facts.order = order;
  facts.row = row;
  if (!rowPlayed) facts.cells = {};
  for (unsigned n = 0; n < facts.channels; ++n) {
    VoiceFacts& voice = snapshot_.voices[n];
    voice.sample = replay.channels[n].instrument;
    voice.sampleStart = replay.module.InstrumentNumber(voice.sample).DramAddress;
  }
}

void Inspector::TakeVga(uint64_t frame) {
  const machine::Vga& vga = pc_.vga();
  VgaFacts& facts = snapshot_.vga;
  facts.textMode = vga.IsTextMode();
  planarSeen_ = planarSeen_ || !facts.textMode;
  const uint16_t start = vga.StartAddress();
  if (!facts.textMode && taken_ > 0 && start != facts.startAddress) {
    ++facts.flips;
    facts.lastFlipFrame = frame;
  }
  facts.startAddress = start;
  facts.shownPage = facts.textMode ? 0 : static_cast<uint8_t>(start / kPlanarPageBytes & 1u);
  facts.drawnPage = program_ != nullptr ? static_cast<uint8_t>(program_->PageFlag == 0 ? 1 : 0) : 1;
  facts.dac = vga.Dac();
}

void Inspector::TakeTimer() {
  TimerFacts& facts = snapshot_.timer;
  const machine::Pit& pit = pc_.pit();
  facts.divisor = pit.Divisor();
  facts.pitHz = static_cast<double>(machine::kPitHz) / pit.Divisor();
  facts.irq0Count = pit.FastIrqCount();
  const machine::Memory& memory = pc_.memory();
  const uint32_t tickCountAt = machine::Memory::Linear({machine::Bios::kDataSegment, machine::Bios::kTickCount});
  const uint32_t biosTicks = memory.Read16(tickCountAt) | uint32_t{memory.Read16(tickCountAt + 2)} << 16;
  const size_t slot = taken_ % kSecond;
  // Before a second's snapshots, the counts from power-on (frame 0, nothing counted).
  const Counts oldest = taken_ < kSecond ? Counts{} : counts_[slot];
  const uint64_t retraces = snapshot_.frame - oldest.frame;
  facts.replayPerSecond = PerSecond(facts.irq0Count - oldest.irq0, retraces);
  facts.biosPerSecond = PerSecond(biosTicks - oldest.biosTicks, retraces);
  counts_[slot] = {snapshot_.frame, facts.irq0Count, biosTicks};
}

void Inspector::TakePhase() {
  FadeFacts& fade = snapshot_.fade;
  fade.textPages = kTextPages;
  const VgaFacts& vga = snapshot_.vga;
  if (vga.textMode) {
    fade.textPage = 0;
    if (planarSeen_ || programEnded_) {
      snapshot_.phase = Phase::kEnd;
      return;
    }
    // The start-up's fade takes every colour component one down a step, from the text palette's 63.
    const uint8_t brightest = *std::max_element(vga.dac.begin(), vga.dac.end());
    fade.textFadeStep = static_cast<uint8_t>(kFullComponent - std::min(brightest, kFullComponent));
    snapshot_.phase = fade.textFadeStep > 0 ? Phase::kTextFade : Phase::kDialogue;
    return;
  }
  fade.textFadeStep = 64;
  if (program_ == nullptr) return;
  fade.pictureFadeLeft = program_->palettes.FadeInFrames;
  fade.pageFadeLevel = std::min<uint8_t>(program_->FadeLevel, 64);
  const uint16_t index = program_->pageWriter.TextIndex;
  if (fade.pictureFadeLeft != 0) {
    snapshot_.phase = Phase::kPictureFadeIn;
  } else {
    switch (program_->TextPhase) {
      case shell::PhaseFadeIn: snapshot_.phase = Phase::kPageFadeIn; break;
      case shell::PhaseHold: snapshot_.phase = Phase::kPageHold; break;
      case shell::PhaseFadeOut: snapshot_.phase = Phase::kPageFadeOut; break;
      default: snapshot_.phase = Phase::kPageWrite; break;
    }
  }
  // While typing, the index is within the page; once it is shown, at the start of the next one.
  const bool typing = snapshot_.phase == Phase::kPageWrite || snapshot_.phase == Phase::kPictureFadeIn;
  const uint16_t within = typing ? index : static_cast<uint16_t>((index + effects::kPageTextBytes - 1) % effects::kPageTextBytes);
  fade.textPage = static_cast<uint8_t>(within / kPageChars + 1);
}

}  // namespace virdanix::host::inspect
