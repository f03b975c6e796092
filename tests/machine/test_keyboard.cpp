// The keyboard controller: bytes pushed by a host reach the program one IRQ1 at a time, through
// port 60h, and only as fast as the program's handler takes them.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "machine/InterruptController.h"
#include "machine/KeyboardController.h"
#include "test_machine_fixture.h"

namespace virdanix::machine {
namespace {

using testing::MachineFixture;

// A key handler of the program's kind: reads 60h and 61h, pulses the acknowledge bit, sends the
// EOI unless told not to.
struct KeyHandler {
  explicit KeyHandler(Pc& machine) : pc(machine) {
    pc.DosSetVector(9, pc.InstallCode([this] {
      bytes.push_back(pc.In8(0x60));
      const uint8_t portB = pc.In8(0x61);
      pc.Out8(0x61, static_cast<uint8_t>(portB | 0x80));
      acks.push_back(pc.In8(0x61));
      pc.Out8(0x61, static_cast<uint8_t>(portB & 0x7F));
      if (eoi) pc.Out8(0x20, 0x20);
    }));
  }
  Pc& pc;
  bool eoi = true;
  std::vector<uint8_t> bytes;
  std::vector<uint8_t> acks;
};

TEST(Keyboard, EachByteIsOneInterruptInOrder) {
  MachineFixture m;
  KeyHandler handler(m.pc);
  for (const uint8_t byte : std::vector<uint8_t>{0x15, 0x95, 0xE0, 0x48, 0xE0, 0xC8}) m.pc.keyboard().PushByte(byte);
  EXPECT_TRUE(handler.bytes.empty());  // nothing reaches the program before the host delivers
  m.pc.DeliverPendingKeys();
  EXPECT_EQ(handler.bytes, (std::vector<uint8_t>{0x15, 0x95, 0xE0, 0x48, 0xE0, 0xC8}));
  EXPECT_EQ(handler.acks, std::vector<uint8_t>(6, 0x80));
  EXPECT_EQ(m.pc.In8(0x61) & 0x80, 0);
  EXPECT_EQ(m.pc.In8(0x60), 0xC8);  // the last byte stays readable
}

TEST(Keyboard, TheNextByteWaitsUntilTheInterruptIsTaken) {
  MachineFixture m;
  KeyHandler handler(m.pc);
  for (const uint8_t byte : std::vector<uint8_t>{0x01, 0x81, 0x1C}) m.pc.keyboard().PushByte(byte);

  // Without an EOI the first byte's interrupt stays in service: the second waits in the IRR,
  // the third in the controller.
  handler.eoi = false;
  m.pc.DeliverPendingKeys();
  EXPECT_EQ(handler.bytes, std::vector<uint8_t>{0x01});
  EXPECT_EQ(m.pc.In8(0x60), 0x81);
  EXPECT_EQ(m.pc.keyboard().Waiting(), 1u);
  handler.eoi = true;
  m.pc.Out8(0x20, 0x20);  // the EOI lets the waiting request through
  EXPECT_EQ(handler.bytes, (std::vector<uint8_t>{0x01, 0x81}));
  m.pc.DeliverPendingKeys();
  EXPECT_EQ(handler.bytes, (std::vector<uint8_t>{0x01, 0x81, 0x1C}));

  // A masked IRQ1 holds the byte until it is unmasked; so does a cli until the sti.
  m.pc.keyboard().PushByte(0x9C);
  m.pc.keyboard().PushByte(0x10);
  m.pc.Out8(0x21, 0x02);
  m.pc.DeliverPendingKeys();
  EXPECT_EQ(handler.bytes.size(), 3u);
  m.pc.Out8(0x21, 0x00);
  EXPECT_EQ(handler.bytes.back(), 0x9C);
  m.pc.DisableInterrupts();
  m.pc.DeliverPendingKeys();
  EXPECT_EQ(handler.bytes.back(), 0x9C);
  m.pc.EnableInterrupts();
  EXPECT_EQ(handler.bytes.back(), 0x10);
}

TEST(Keyboard, WaitingForAnInterruptDeliversKeysAndTheBiosHandlerTakesThem) {
  MachineFixture m;
  m.pc.keyboard().PushByte(0x1E);
  m.pc.WaitForInterrupt();  // the BIOS handler reads, acknowledges and ends the interrupt
  EXPECT_EQ(m.pc.keyboard().Waiting(), 0u);
  EXPECT_EQ(m.pc.pic().Isr(), 0);
  EXPECT_EQ(m.pc.pic().Irr() & 0x02, 0);

  KeyHandler handler(m.pc);
  m.pc.keyboard().PushByte(0x2C);
  m.pc.WaitForInterrupt();
  EXPECT_EQ(handler.bytes, std::vector<uint8_t>{0x2C});
}

TEST(Keyboard, AHaltWithAByteReadyTakesItWithoutLettingTimePass) {
  MachineFixture m;
  KeyHandler handler(m.pc);
  m.pc.keyboard().PushByte(0x31);
  m.pc.WaitForInterrupt();
  EXPECT_EQ(handler.bytes, std::vector<uint8_t>{0x31});
  EXPECT_EQ(m.host.Now(), 0u);
  EXPECT_EQ(m.host.Frames(), 0u);
}

TEST(Keyboard, BytesPushedFromAnotherThreadKeepTheirOrder) {
  MachineFixture m;
  KeyHandler handler(m.pc);
  std::vector<uint8_t> expected;
  for (unsigned i = 0; i < 200; ++i) expected.push_back(static_cast<uint8_t>(i));
  std::thread pusher([&] {
    for (const uint8_t byte : expected) m.pc.keyboard().PushByte(byte);
  });
  pusher.join();
  m.pc.DeliverPendingKeys();
  EXPECT_EQ(handler.bytes, expected);
}

}  // namespace
}  // namespace virdanix::machine
