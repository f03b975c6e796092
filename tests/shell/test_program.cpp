#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "content/Content.h"
#include "machine/KeyboardController.h"
#include "machine/Vga.h"
#include "shell/Program.h"
#include "tests/common/ModuleBuilder.h"
#include "tests/display/IntroPc.h"

namespace virdanix::shell {
namespace {

const ShowContent kContent{content::kFontSheet, content::kPageText, content::kPictureColours};

const std::string kBannerAndQuestion =
    "\n\r        >>> VIRDAN in cooperation with QUERNIX present a small Intro <<<"
    "\n\r\n\rDo you have a Gravis UltraSound [Y/N]: ";

TEST(ProgramDialogue, AnswersFromTheKeysDown) {
  struct Case {
    std::vector<uint8_t> keysDown;
    uint8_t MusicEnabled;
    uint16_t GusBasePort;
    std::string answer;
  };
  const std::string yes = "Y\n\rWhat Port is it at 210h-260h [1-6]: ";
  const std::string bargain = "\n\r\n\rBargain! ;)";
  const Case cases[] = {
      {{kKeyN}, 0, 0x200, "N\n\r\n\rShame :("},
      {{kKeyN, kKeyY}, 0, 0x200, "N\n\r\n\rShame :("},
      {{kKeyEscape, kKeyN}, 0, 0x200, "N\n\r\n\rShame :("},
      {{kKeyY, 0x02}, 1, 0x210, yes + "210h" + bargain},
      {{kKeyY, 0x04}, 1, 0x230, yes + "230h" + bargain},
      {{kKeyY, 0x07}, 1, 0x260, yes + "260h" + bargain},
      {{kKeyY, 0x06, 0x03}, 1, 0x220, yes + "220h" + bargain},
      {{kKeyY, 0x08, 0x0B, 0x05}, 1, 0x240, yes + "240h" + bargain},  // 7 and 0 are no answer
  };
  for (const Case& c : cases) {
    testing::IntroPc machine;
    Program program(machine.pc, kContent);
    for (const uint8_t key : c.keysDown) {
      program.keyboard.KeyDownTable[key] = 1;
    }
    program.AskForSoundCard();
    EXPECT_EQ(machine.Console(), kBannerAndQuestion + c.answer);
    EXPECT_EQ(program.MusicEnabled, c.MusicEnabled) << c.answer;
    EXPECT_EQ(program.GusBasePort, c.GusBasePort) << c.answer;
    EXPECT_EQ(program.PortOffset, c.GusBasePort - 0x200) << c.answer;
  }
}

class ProgramShow : public ::testing::Test {
 protected:
  ProgramShow() {
    program.keyboard.KeyDownTable[kKeyN] = 1;
    program.StartUp();
  }

  testing::IntroPc machine;
  Program program{machine.pc, kContent};
};

TEST_F(ProgramShow, StartUpLeavesABlackPlanarScreenWithTheTextColoursFaded) {
  EXPECT_FALSE(machine.pc.vga().IsTextMode());
  EXPECT_EQ(machine.pc.vga().StartAddress(), 0);
  const auto& dac = machine.pc.vga().Dac();
  EXPECT_TRUE(std::all_of(dac.begin(), dac.begin() + 384, [](uint8_t v) { return v == 0; }));
  EXPECT_EQ(program.palettes.FadeInFrames, 64);
  EXPECT_NE(machine.Console().find("virdanix.001: cannot open the picture file"), std::string::npos);
  EXPECT_NE(machine.Console().find("virdanix.002: cannot open the end screen file"), std::string::npos);
}

struct Change {
  int pass;
  uint8_t phase;
  uint8_t PageFlag;
};

TEST_F(ProgramShow, TextPhasesTakeTheirFramesAndThePagesFlip) {
  std::vector<Change> changes;
  uint8_t phase = program.TextPhase;
  for (int pass = 1; pass <= 2441; ++pass) {
    ASSERT_FALSE(program.MainLoopPass());
    if (program.TextPhase != phase) {
      phase = program.TextPhase;
      changes.push_back({pass, phase, program.PageFlag});
    }
    if (pass == 63) {
      EXPECT_EQ(program.palettes.FadeInFrames, 1);
    }
    if (pass == 64) {
      EXPECT_EQ(program.palettes.FadeInFrames, 0);
      const auto& dac = machine.pc.vga().Dac();
      EXPECT_TRUE(std::equal(dac.begin(), dac.end(), program.palettes.TargetPalette.begin()));
    }
    if (pass == 300) {  // the first hold: text at level 1, and its copies under the stars
      const auto& dac = machine.pc.vga().Dac();
      EXPECT_EQ(dac[64 * 3], 8);
      EXPECT_EQ(dac[64 * 3 + 2], 24);
      EXPECT_EQ(dac[80 * 3], 10);
      EXPECT_EQ(dac[112 * 3 + 2], 26);
    }
  }
  const std::vector<std::tuple<int, int, int>> expected = {
      {100, PhaseFadeIn, 1},  {163, PhaseHold, 1},  {523, PhaseFadeOut, 1},  {779, PhaseWrite, 1},
      {879, PhaseFadeIn, 0},  {944, PhaseHold, 0},  {1304, PhaseFadeOut, 0}, {1560, PhaseWrite, 0},
      {1660, PhaseFadeIn, 1}, {1725, PhaseHold, 1}, {2085, PhaseFadeOut, 1}, {2341, PhaseWrite, 1},
      {2441, PhaseFadeIn, 0},
  };
  ASSERT_EQ(changes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(changes[i].pass, std::get<0>(expected[i])) << "change " << i;
    EXPECT_EQ(changes[i].phase, std::get<1>(expected[i])) << "change " << i;
    EXPECT_EQ(changes[i].PageFlag, std::get<2>(expected[i])) << "change " << i;
  }
  EXPECT_EQ(machine.pc.vga().StartAddress(), 0x00);
  EXPECT_EQ(program.StarOffsetX, 0);
  EXPECT_EQ(program.FadeLevel, 65);
}

TEST_F(ProgramShow, TheFirstFlipShowsTheRightPage) {
  for (int pass = 1; pass < 100; ++pass) {
    program.MainLoopPass();
  }
  EXPECT_EQ(machine.pc.vga().StartAddress(), 0x00);
  program.MainLoopPass();
  EXPECT_EQ(machine.pc.vga().StartAddress(), 0x50);
  EXPECT_EQ(machine.pc.vga().Crtc(0x0C), 0x00);
  EXPECT_EQ(program.StarOffsetX, 320);
}

TEST_F(ProgramShow, EscapeHeldFromTheDialogueEndsTheShowAfterOneFrame) {
  program.keyboard.KeyDownTable[kKeyEscape] = 1;
  const uint64_t before = machine.RetracesSoFar();
  EXPECT_TRUE(program.MainLoopPass());
  EXPECT_EQ(machine.RetracesSoFar(), before + 1);
  EXPECT_EQ(program.palettes.FadeInFrames, 63) << "a full pass runs first";
}

TEST(ProgramRun, KeysFromTheKeyboardThroughToTheEndScreen) {
  testing::IntroPc machine;
  std::vector<uint8_t> endScreen(2880);
  for (size_t i = 0; i < endScreen.size(); ++i) {
    endScreen[i] = static_cast<uint8_t>(i % 2 == 0 ? 'a' + i % 26 : 0x1F);
  }
  machine.WriteFile("virdanix.002", endScreen);
  machine.WriteFile("virdanix.001", std::vector<uint8_t>(64000, 5));
  const machine::FarPtr biosKeyboard = machine.pc.DosGetVector(0x09);
  const machine::FarPtr biosTimer = machine.pc.DosGetVector(0x08);

  // N held for a frame, then Escape in frame 800, some 540 frames into the show (the fade-out before
  // it takes 256 retraces).
  uint64_t escapeFrame = 0;
  machine.host.onRetrace = [&](uint64_t frame) {
    if (frame == 3) {
      machine.pc.keyboard().PushByte(0x31);
    }
    if (frame == 4) {
      machine.pc.keyboard().PushByte(0xB1);
    }
    if (frame == 800) {
      machine.pc.keyboard().PushByte(0x01);
      escapeFrame = frame;
    }
  };
  uint8_t code = 0xFF;
  try {
    RunProgram(machine.pc);
  } catch (const machine::ProgramExit& exit) {
    code = exit.code;
  }
  machine.host.onRetrace = nullptr;
  EXPECT_EQ(code, 0);
  EXPECT_GE(machine.RetracesSoFar(), escapeFrame);
  EXPECT_LE(machine.RetracesSoFar(), escapeFrame + 1);
  EXPECT_EQ(machine.Console(), kBannerAndQuestion + "N\n\r\n\rShame :(");
  EXPECT_EQ(machine.pc.DosGetVector(0x09), biosKeyboard);
  EXPECT_EQ(machine.pc.DosGetVector(0x08), biosTimer);
  EXPECT_TRUE(machine.pc.vga().IsTextMode());
  const auto cells = machine.pc.vga().TextCells();
  EXPECT_TRUE(std::equal(endScreen.begin(), endScreen.end(), cells.begin()));
  EXPECT_EQ(cells[2880], 0x20);
  EXPECT_EQ(machine.pc.vga().CursorRow(), 18u);
  EXPECT_EQ(machine.pc.vga().CursorColumn(), 0u);
}

}  // namespace
}  // namespace virdanix::shell

namespace virdanix::shell {
namespace {

// A module of one empty pattern and no samples: the replay runs and plays nothing.
std::vector<uint8_t> SilentModule() {
  tests::ModuleBuilder module;
  module.restart = 127;
  return module.Bytes();
}

TEST(ProgramRun, WithMusicTheTimerIsTheReplaysUntilExit) {
  testing::IntroPc machine;
  machine.WriteFile("virdanix.003", SilentModule());
  const machine::FarPtr biosTimer = machine.pc.DosGetVector(0x08);
  machine::FarPtr timerDuringShow{};
  machine.host.onRetrace = [&](uint64_t frame) {
    const std::map<uint64_t, uint8_t> keys = {{3, 0x15}, {5, 0x95}, {6, 0x05}, {8, 0x85}, {400, 0x01}};
    if (const auto key = keys.find(frame); key != keys.end()) {
      machine.pc.keyboard().PushByte(key->second);
    }
    if (frame == 399) {
      timerDuringShow = machine.pc.DosGetVector(0x08);
    }
  };
  uint8_t code = 0xFF;
  try {
    RunProgram(machine.pc);
  } catch (const machine::ProgramExit& exit) {
    code = exit.code;
  }
  machine.host.onRetrace = nullptr;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(machine.Console(), kBannerAndQuestion + "Y\n\rWhat Port is it at 210h-260h [1-6]: 240h\n\r\n\rBargain! ;)" +
                                   "virdanix.001: cannot open the picture file; the show goes on without it\n\r" +
                                   "virdanix.002: cannot open the end screen file; the show goes on without it\n\r");
  EXPECT_NE(timerDuringShow, biosTimer);
  EXPECT_EQ(machine.pc.DosGetVector(0x08), biosTimer);
  EXPECT_TRUE(machine.pc.vga().IsTextMode());
  EXPECT_EQ(machine.pc.vga().CursorRow(), 18u);
}

}  // namespace
}  // namespace virdanix::shell
