#pragma once
// The intro: the sound-card dialogue, the start-up in its fixed order, the frame loop with its text
// phases, and the exit to the end screen.
#include <cstdint>
#include <functional>
#include <span>

#include "display/Palette.h"
#include "display/Palettes.h"
#include "display/Screen.h"
#include "effects/FileBuffer.h"
#include "effects/PageWriter.h"
#include "effects/Picture.h"
#include "effects/StarField.h"
#include "machine/Pc.h"
#include "music/Music.h"
#include "shell/Keyboard.h"

namespace virdanix::shell {

class Program;

// Told of the program once it is made, and with null before it goes: a host may read its state (never
// write it) in between, on the thread that runs it.
using ProgramWatch = std::function<void(const Program*)>;

// Runs the whole program on the machine; ends only through DOS function 4Ch with return code 0.
void RunProgram(machine::Pc& pc, const ProgramWatch& watch = {});

// What the show draws with besides its data files.
struct ShowContent {
  std::span<const uint8_t, effects::kFontSheetBytes> fontSheet;
  std::span<const uint8_t, effects::kPageTextBytes> pageText;
  std::span<const uint8_t, display::kPictureColourBytes> pictureColours;
};

enum TextPhase : uint8_t {
  PhaseWrite = 0,
  PhaseFadeIn = 1,
  PhaseHold = 2,
  PhaseFadeOut = 3,
};

class Program {
 public:
  Program(machine::Pc& pc, const ShowContent& content);

  // StartUp, the frame loop until Escape, Exit.
  [[noreturn]] void Run();

  void StartUp();
  // The dialogue on the console, from the banner to the answer.
  void AskForSoundCard();
  // One frame; true when Escape is down at its end.
  bool MainLoopPass();
  [[noreturn]] void Exit();

  // The frame's step of the text phase machine.
  void TextStep();

  uint8_t MusicEnabled = 0;
  uint8_t PortOffset = 0;
  uint16_t GusBasePort = 0x0200;
  uint8_t TextPhase = PhaseWrite;
  uint8_t PageCharCount = 0;
  uint8_t PageFlag = 0;
  uint16_t StarOffsetX = 0;
  uint8_t FadeLevel = 63;
  uint16_t HoldCounter = 0;
  uint8_t FadeOutTick = 0;
  effects::FileBufferBytes FileBuffer{};

  Keyboard keyboard;
  display::Screen screen;
  display::Palettes palettes;
  effects::Picture picture;
  effects::StarField starField;
  effects::PageWriter pageWriter;
  music::Music music;

 private:
  void PrintString(std::string_view dollarTerminated);
  // Polls until one of the keys is down; returns the first of them found down.
  uint8_t WaitForKey(std::span<const uint8_t> keys);
  void HideTextCursor();
  void LoadScreens();
  void FlipPage();

  machine::Pc& pc_;
};

}  // namespace virdanix::shell
