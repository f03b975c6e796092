#include "shell/Program.h"

#include <array>
#include <string_view>

#include "content/Content.h"
#include "effects/TextFade.h"
#include "shell/EndScreen.h"

namespace virdanix::shell {
namespace {

// DOS strings: ended by '$', line breaks written 0Ah then 0Dh.
constexpr std::string_view kBanner =
    "\n\r        >>> VIRDAN in cooperation with QUERNIX present a small Intro <<<$";
constexpr std::string_view kQuestion = "\n\r\n\rDo you have a Gravis UltraSound [Y/N]: $";
constexpr std::string_view kAnswerNo = "N\n\r\n\rShame :($";
constexpr std::string_view kAnswerYes = "Y\n\rWhat Port is it at 210h-260h [1-6]: $";
constexpr std::string_view kAfterPort = "\n\r\n\rBargain! ;)$";
constexpr std::string_view kModuleName = "virdanix.003";

struct PortChoice {
  std::string_view echo;
  uint8_t PortOffset;
};
// The digit keys 1 to 6 of the main keyboard, scan codes 02h to 07h, in the order they are tested.
constexpr std::array<uint8_t, 6> kDigitKeys = {0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
constexpr std::array<PortChoice, 6> kPortChoices = {{
    {"210h$", 0x10},
    {"220h$", 0x20},
    {"230h$", 0x30},
    {"240h$", 0x40},
    {"250h$", 0x50},
    {"260h$", 0x60},
}};

constexpr uint16_t kHoldFrames = 360;
constexpr uint8_t kPageChars = 100;

}  // namespace

void RunProgram(machine::Pc& pc, const ProgramWatch& watch) {
  const ShowContent content{content::kFontSheet, content::kPageText, content::kPictureColours};
  Program program(pc, content);
  struct Watching {
    const ProgramWatch& watch;
    ~Watching() {
      if (watch) watch(nullptr);
    }
  } watching{watch};
  if (watch) watch(&program);
  program.Run();
}

Program::Program(machine::Pc& pc, const ShowContent& content)
    : keyboard(pc),
      screen(pc),
      palettes(pc, screen, display::MakeTargetPalette(content.pictureColours)),
      picture(pc, screen, FileBuffer),
      starField(screen, StarOffsetX),
      pageWriter(screen, PageFlag, content.fontSheet, content.pageText),
      music(pc, GusBasePort),
      pc_(pc) {}

void Program::Run() {
  StartUp();
  while (!MainLoopPass()) {
  }
  Exit();
}

void Program::StartUp() {
  keyboard.HookKeyboard();
  AskForSoundCard();
  HideTextCursor();
  palettes.ReadDacPalette();
  palettes.FadeOutTextPalette();
  screen.SetPlanarMode();
  if (MusicEnabled == 1) {
    // The loader's status is not looked at: the replay starts in any case and plays what it can.
    music.LoadModule(kModuleName);
    music.StartReplay();
  }
  palettes.UploadFirstColours(palettes.StartPalette);
  LoadScreens();
}

void Program::AskForSoundCard() {
  PrintString(kBanner);
  PrintString(kQuestion);
  // N is tested before Y, so with both down the answer is no.
  constexpr std::array<uint8_t, 2> kAnswerKeys = {kKeyN, kKeyY};
  if (WaitForKey(kAnswerKeys) == kKeyN) {
    PrintString(kAnswerNo);
    return;
  }
  PrintString(kAnswerYes);
  const uint8_t digitKey = WaitForKey(kDigitKeys);
  const PortChoice& choice = kPortChoices[digitKey - kDigitKeys.front()];
  PrintString(choice.echo);
  PortOffset = choice.PortOffset;
  PrintString(kAfterPort);
  // Only the low byte changes: 200h becomes 210h to 260h. The card is trusted to be there.
  GusBasePort = static_cast<uint16_t>((GusBasePort & 0xFF00) | static_cast<uint8_t>(GusBasePort + PortOffset));
  MusicEnabled = 1;
  music.InitSoundCard();
  music.SetSongDefaults();
}

bool Program::MainLoopPass() {
  if (palettes.FadeInFrames != 0) {
    palettes.FadeInStep();
  }
  // Tested again: the pass in which the fade-in ends also uploads.
  if (palettes.FadeInFrames == 0) {
    palettes.UploadFirstColours(palettes.CurrentPalette);
  }
  starField.EraseStars();
  TextStep();
  starField.MoveStars();
  screen.WaitRetrace();
  return keyboard.KeyDownTable[kKeyEscape] == 1;
}

void Program::TextStep() {
  switch (TextPhase) {
    case PhaseFadeIn:
      effects::FadeTextColours(palettes.TargetPalette, FadeLevel, palettes.CurrentPalette);
      --FadeLevel;
      if (FadeLevel == 0) {
        TextPhase = PhaseHold;
      }
      break;
    case PhaseHold:
      ++HoldCounter;
      if (HoldCounter == kHoldFrames) {
        HoldCounter = 0;
        TextPhase = PhaseFadeOut;
      }
      break;
    case PhaseFadeOut:
      effects::FadeTextColours(palettes.TargetPalette, FadeLevel, palettes.CurrentPalette);
      ++FadeOutTick;
      if (FadeOutTick == 4) {
        FadeOutTick = 0;
        ++FadeLevel;
      }
      if (FadeLevel == 64) {
        // The next fade-in starts at 65, so a later cycle fades in over 65 frames.
        FadeLevel = 65;
        TextPhase = PhaseWrite;
      }
      break;
    default:  // PhaseWrite, and any value that is not a phase
      ++PageCharCount;
      pageWriter.WriteNextChar();
      if (PageCharCount == kPageChars) {
        PageCharCount = 0;
        FlipPage();
      }
      break;
  }
}

void Program::FlipPage() {
  PageFlag = PageFlag == 0 ? 1 : 0;
  if (PageFlag == 1) {
    StarOffsetX = 320;
    screen.ShowPage(1);
  } else {
    StarOffsetX = 0;
    screen.ShowPage(0);
  }
  TextPhase = PhaseFadeIn;
}

void Program::Exit() {
  if (MusicEnabled == 1) {
    music.StopReplay();
  }
  // Replay stopped, then the keyboard given back, then text mode: no handler of ours is left when
  // DOS takes over again.
  keyboard.UnhookKeyboard();
  ShowEndScreen(pc_, FileBuffer);
  pc_.DosTerminate(0);
}

void Program::PrintString(std::string_view dollarTerminated) {
  pc_.DosPrintString(dollarTerminated);
}

uint8_t Program::WaitForKey(std::span<const uint8_t> keys) {
  for (;;) {
    for (const uint8_t key : keys) {
      if (keyboard.KeyDownTable[key] == 1) {
        return key;
      }
    }
    pc_.WaitForInterrupt();
  }
}

void Program::HideTextCursor() {
  pc_.BiosSetCursorShape(0x08, 0x00);
}

void Program::LoadScreens() {
  // The end screen goes into FileBuffer after the picture has used it, and stays there until exit.
  picture.LoadPicture();
  LoadEndScreen(pc_, FileBuffer);
}

}  // namespace virdanix::shell
