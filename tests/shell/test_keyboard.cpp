#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "machine/InterruptController.h"
#include "machine/KeyboardController.h"
#include "shell/Keyboard.h"
#include "tests/display/IntroPc.h"

namespace virdanix::shell {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  testing::IntroPc machine;
  Keyboard keyboard{machine.pc};
};

TEST_F(KeyboardTest, HookSavesTheOldVectorAndUnhookPutsItBack) {
  const machine::FarPtr bios = machine.pc.DosGetVector(0x09);
  keyboard.HookKeyboard();
  EXPECT_EQ(keyboard.OldKeyboardVector, bios);
  EXPECT_NE(machine.pc.DosGetVector(0x09), bios);
  keyboard.UnhookKeyboard();
  EXPECT_EQ(machine.pc.DosGetVector(0x09), bios);
}

TEST_F(KeyboardTest, BytesFromTheKeyboardSetTheTable) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint8_t, uint8_t>> before;  // entries set before the bytes arrive
    std::vector<uint8_t> bytes;
    std::vector<std::pair<uint8_t, uint8_t>> after;  // entries expected after
    uint8_t ExtendedKeyOffset;
  };
  const Case cases[] = {
      {"a key goes down", {}, {0x1E}, {{0x1E, 1}, {0x9E, 0}}, 0},
      {"typematic repeats keep it down", {}, {0x1E, 0x1E, 0x1E}, {{0x1E, 1}}, 0},
      {"and its release", {}, {0x1E, 0x9E}, {{0x1E, 0}}, 0},
      {"an extended key is a key of its own", {}, {0xE0, 0x48}, {{0xC8, 1}, {0x48, 0}}, 0},
      {"the same key without the prefix", {}, {0xE0, 0x48, 0x48}, {{0xC8, 1}, {0x48, 1}}, 0},
      {"an extended release", {{0xC8, 1}}, {0xE0, 0xC8}, {{0xC8, 0}}, 0},
      {"the prefix alone changes no entry", {{0x60, 1}}, {0xE0}, {{0x60, 1}, {0xE0, 0}}, 0x80},
      {"two prefixes in a row", {}, {0xE0, 0xE0, 0x1D}, {{0x9D, 1}, {0x1D, 0}, {0xE0, 0}, {0x60, 0}}, 0},
      {"E1h is the release of 61h", {{0x61, 1}, {0x01, 1}}, {0xE1}, {{0x61, 0}, {0x01, 1}}, 0},
      {"a reply byte is a release too", {{0x7A, 1}}, {0xFA}, {{0x7A, 0}}, 0},
      {"the index wraps to FFh", {{0xFF, 1}}, {0xE0, 0xFF}, {{0xFF, 0}, {0x7F, 0}}, 0},
  };
  for (const Case& c : cases) {
    testing::IntroPc fresh;
    Keyboard freshKeyboard(fresh.pc);
    freshKeyboard.HookKeyboard();
    for (const auto& [index, value] : c.before) {
      freshKeyboard.KeyDownTable[index] = value;
    }
    for (const uint8_t byte : c.bytes) {
      fresh.pc.keyboard().PushByte(byte);
    }
    while (fresh.pc.keyboard().Waiting() > 0) {
      fresh.pc.WaitForInterrupt();
    }
    fresh.pc.WaitForInterrupt();
    for (const auto& [index, value] : c.after) {
      EXPECT_EQ(freshKeyboard.KeyDownTable[index], value) << c.what << ", entry " << int{index};
    }
    EXPECT_EQ(freshKeyboard.ExtendedKeyOffset, c.ExtendedKeyOffset) << c.what;
    EXPECT_EQ(fresh.pc.pic().Isr(), 0) << c.what << ": every byte is acknowledged at the PIC";
    EXPECT_EQ(fresh.pc.In8(0x61) & 0x80, 0) << c.what << ": the acknowledge pulse ends with bit 7 clear";
  }
}

}  // namespace
}  // namespace virdanix::shell
