// The machine's buses: ports, memory windows, the vector table, interrupt delivery through the PIC.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine/Bios.h"
#include "machine/GusCard.h"
#include "machine/InterruptController.h"
#include "machine/Memory.h"
#include "machine/Vga.h"
#include "test_machine_fixture.h"

namespace virdanix::machine {
namespace {

using testing::MachineFixture;

TEST(PcMemory, LinearAddressesWrapAtOneMebibyte) {
  MachineFixture m;
  struct Case {
    SegOff written;
    SegOff alias;
  };
  const Case cases[] = {
      {{0xFFFF, 0x0010}, {0x0000, 0x0000}},  // FFFF0h + 10h wraps to 0
      {{0x1234, 0x0005}, {0x1000, 0x2345}},  // same linear address, other segment
      {{0xFFFF, 0xFFFF}, {0x0000, 0xFFEF}},
  };
  uint8_t value = 0x40;
  for (const Case& c : cases) {
    m.pc.Write8(c.written, ++value);
    EXPECT_EQ(m.pc.Read8(c.alias), value) << std::hex << c.written.segment << ":" << c.written.offset;
  }
  // A word at the very top of memory has its high byte at linear 0.
  m.pc.Write16({0xF000, 0xFFFF}, 0xBEEF);
  EXPECT_EQ(m.pc.Read8({0xF000, 0xFFFF}), 0xEF);
  EXPECT_EQ(m.pc.Read8({0, 0}), 0xBE);
}

TEST(PcMemory, WindowsReachTheVga) {
  MachineFixture m;
  m.pc.Write16({0xB800, 0x0000}, 0x1E41);
  EXPECT_EQ(m.pc.vga().TextCells()[0], 0x41);
  EXPECT_EQ(m.pc.vga().TextCells()[1], 0x1E);
  // B000h is plain memory, apart from the text window.
  m.pc.Write8({0xB000, 0x0000}, 0x99);
  EXPECT_EQ(m.pc.vga().TextCells()[0], 0x41);
  EXPECT_EQ(m.pc.Read8({0xB000, 0}), 0x99);
  m.pc.BiosSetMode(0x13);
  m.pc.Write8({0xA000, 0x0006}, 0x77);
  EXPECT_EQ(m.pc.vga().Plane(2)[4], 0x77);  // chain 4: plane = address & 3, at address & ~3
}

TEST(PcMemory, RunsOfBytesLandAsByteWritesDo) {
  // Runs that start below, inside and across the VGA's windows and the wrap at 1 MiB.
  struct Case {
    uint32_t linear;
    uint32_t count;
  };
  const Case cases[] = {{0x9FFF8, 16}, {0xA0000, 8}, {0xAFFFC, 8}, {0xB7FFC, 8}, {0xBFFFC, 8},
                        {0xFFFF8, 16}, {0x12345, 3}, {0x00000, 0}};
  for (const Case& c : cases) {
    MachineFixture byBlock;
    MachineFixture byByte;
    MachineFixture byFill;
    MachineFixture byByteFill;
    for (MachineFixture* m : {&byBlock, &byByte, &byFill, &byByteFill}) m->pc.BiosSetMode(0x13);
    std::vector<uint8_t> bytes(c.count);
    for (uint32_t i = 0; i < c.count; ++i) bytes[i] = static_cast<uint8_t>(0xC0 + i);
    byBlock.pc.memory().Write(c.linear, bytes);
    byFill.pc.memory().Fill(c.linear, c.count, 0x5E);
    for (uint32_t i = 0; i < c.count; ++i) {
      byByte.pc.memory().Write8(c.linear + i, bytes[i]);
      byByteFill.pc.memory().Write8(c.linear + i, 0x5E);
    }
    for (uint32_t i = 0; i < c.count + 8; ++i) {
      const uint32_t at = c.linear - 4 + i;
      EXPECT_EQ(byBlock.pc.memory().Read8(at), byByte.pc.memory().Read8(at)) << std::hex << at;
      EXPECT_EQ(byFill.pc.memory().Read8(at), byByteFill.pc.memory().Read8(at)) << std::hex << at;
    }
    for (unsigned plane = 0; plane < 4; ++plane) {
      EXPECT_TRUE(std::ranges::equal(byBlock.pc.vga().Plane(plane), byByte.pc.vga().Plane(plane)));
    }
    EXPECT_TRUE(std::ranges::equal(byFill.pc.vga().TextCells(), byByteFill.pc.vga().TextCells()));
  }
  // rep stosb wraps its offset within the segment.
  MachineFixture m;
  m.pc.Fill({0x2000, 0xFFFE}, 4, 0xAA);
  for (const int offset : {0xFFFE, 0xFFFF, 0x0000, 0x0001}) {
    EXPECT_EQ(m.pc.Read8({0x2000, static_cast<uint16_t>(offset)}), 0xAA);
  }
  EXPECT_EQ(m.pc.Read8({0x3000, 0x0000}), 0);
  EXPECT_EQ(m.pc.Read8({0x2000, 0x0002}), 0);
}

TEST(PcPorts, UnknownPortsFloatHighAndSixteenBitPairsGoLowByteFirst) {
  MachineFixture m;
  m.pc.Out8(0x0300, 0x12);
  EXPECT_EQ(m.pc.In8(0x0300), 0xFF);
  EXPECT_EQ(m.pc.In16(0x0300), 0xFFFF);
  m.pc.Out16(0x3D4, 0x500D);  // index 0Dh, value 50h
  EXPECT_EQ(m.pc.vga().Crtc(0x0D), 0x50);
  EXPECT_EQ(m.pc.In8(0x3D4), 0x0D);
  EXPECT_EQ(m.pc.In16(0x3D4), 0x500D);
}

TEST(PcInterrupts, VectorsHoldFarPointersAndInstalledCodeIsCalledThroughThem) {
  MachineFixture m;
  std::vector<std::string> calls;
  const FarPtr first = m.pc.InstallCode([&] { calls.push_back("first"); });
  const FarPtr second = m.pc.InstallCode([&] { calls.push_back("second"); });
  EXPECT_EQ(first.segment, Pc::kProgramSegment);
  EXPECT_NE(first, second);

  m.pc.DosSetVector(0x60, first);
  EXPECT_EQ(m.pc.Read16({0, 0x180}), first.offset);
  EXPECT_EQ(m.pc.Read16({0, 0x182}), first.segment);
  EXPECT_EQ(m.pc.DosGetVector(0x60), first);

  // A vector written straight into the table is honoured as well.
  m.pc.Write16({0, 0x20}, second.offset);
  m.pc.Write16({0, 0x22}, second.segment);
  m.pc.RaiseIrq(0);
  m.pc.Out8(0x20, 0x20);
  EXPECT_EQ(calls, std::vector<std::string>{"second"});

  // Another segment:offset for the same code reaches it too; an address without code is a bare
  // IRET.
  m.pc.CallFar({static_cast<uint16_t>(first.offset + 0x10), static_cast<uint16_t>(first.segment - 1)});
  m.pc.CallFar({0x1234, 0x5678});
  // Nor is there code inside a handler's own bytes, or past the last one installed.
  m.pc.CallFar({static_cast<uint16_t>(first.offset + 1), first.segment});
  m.pc.CallFar({static_cast<uint16_t>(second.offset + 0x10), second.segment});
  EXPECT_EQ(calls, (std::vector<std::string>{"second", "first"}));
}

TEST(PcInterrupts, AHandlerThatInstallsCodeWhileItRunsCarriesOn) {
  MachineFixture m;
  std::vector<FarPtr> installed;
  int calls = 0;
  const FarPtr installer = m.pc.InstallCode([&] {
    for (int i = 0; i < 100; ++i) installed.push_back(m.pc.InstallCode([&] { ++calls; }));
    ++calls;  // still this handler's own state, wherever the new ones were put
  });
  m.pc.CallFar(installer);
  m.pc.CallFar(installed.back());
  EXPECT_EQ(calls, 2);
}

TEST(PcInterrupts, ChainingToTheBiosTimerCountsTheTick) {
  MachineFixture m;
  const FarPtr bios = m.pc.DosGetVector(8);
  EXPECT_EQ(bios.segment, Pc::kBiosSegment);
  int ours = 0;
  m.pc.DosSetVector(8, m.pc.InstallCode([&] {
    ++ours;
    m.pc.CallFar(bios);  // the BIOS handler sends the EOI
  }));
  m.pc.Write16({Bios::kDataSegment, Bios::kTickCount}, 0xFFFF);
  for (int i = 0; i < 3; ++i) m.pc.RaiseIrq(0);
  EXPECT_EQ(ours, 3);
  EXPECT_EQ(m.pc.Read16({Bios::kDataSegment, Bios::kTickCount}), 0x0002);
  EXPECT_EQ(m.pc.Read16({Bios::kDataSegment, Bios::kTickCount + 2}), 0x0001);  // carried into the high word
  EXPECT_EQ(m.pc.pic().Isr(), 0);
}

// Records which IRQ lines' handlers ran, and lets each choose whether to send its EOI.
struct IrqRecorder {
  explicit IrqRecorder(Pc& machine) : pc(machine) {
    for (unsigned line = 0; line < 8; ++line) {
      pc.DosSetVector(static_cast<uint8_t>(8 + line), pc.InstallCode([this, line] {
        order.push_back(line);
        if (eoi) this->pc.Out8(0x20, 0x20);
      }));
    }
  }
  Pc& pc;
  bool eoi = true;
  std::vector<unsigned> order;
};

TEST(PcInterrupts, PicPriorityMaskAndEndOfInterrupt) {
  MachineFixture m;
  IrqRecorder irq(m.pc);

  // Without an EOI, line 3 in service blocks line 3 and lower priorities, not higher ones.
  irq.eoi = false;
  m.pc.RaiseIrq(3);
  m.pc.RaiseIrq(5);
  m.pc.RaiseIrq(3);
  m.pc.RaiseIrq(1);
  EXPECT_EQ(irq.order, (std::vector<unsigned>{3, 1}));
  EXPECT_EQ(m.pc.pic().Isr(), 0x0A);
  EXPECT_EQ(m.pc.pic().Irr(), 0x28);
  // The non-specific EOI ends the highest-priority line in service (1); 3 is still in service.
  m.pc.Out8(0x20, 0x20);
  EXPECT_EQ(irq.order, (std::vector<unsigned>{3, 1}));
  // Ending 3 lets the waiting 3 through, which stays in service and holds 5 back.
  m.pc.Out8(0x20, 0x20);
  EXPECT_EQ(irq.order, (std::vector<unsigned>{3, 1, 3}));
  irq.eoi = true;
  m.pc.Out8(0x20, 0x20);
  EXPECT_EQ(irq.order, (std::vector<unsigned>{3, 1, 3, 5}));
  EXPECT_EQ(m.pc.pic().Isr(), 0);

  // A masked line waits in the IRR and is taken when unmasked.
  irq.order.clear();
  m.pc.Out8(0x21, 0x04);
  m.pc.RaiseIrq(2);
  EXPECT_TRUE(irq.order.empty());
  EXPECT_EQ(m.pc.In8(0x21), 0x04);
  m.pc.Out8(0x21, 0x00);
  EXPECT_EQ(irq.order, std::vector<unsigned>{2});

  // OCW3 selects which register port 20h reads.
  irq.eoi = false;
  m.pc.RaiseIrq(6);
  m.pc.Out8(0x20, 0x0B);
  EXPECT_EQ(m.pc.In8(0x20), 0x40);
  m.pc.Out8(0x20, 0x0A);
  EXPECT_EQ(m.pc.In8(0x20), 0x00);
}

TEST(PcInterrupts, CliHoldsRequestsUntilStiAndIsANoOpInsideAHandler) {
  MachineFixture m;
  IrqRecorder irq(m.pc);
  m.pc.DisableInterrupts();
  m.pc.DisableInterrupts();  // one flag, not a count
  m.pc.RaiseIrq(4);
  EXPECT_TRUE(irq.order.empty());
  m.pc.EnableInterrupts();
  EXPECT_EQ(irq.order, std::vector<unsigned>{4});
  m.pc.EnableInterrupts();

  // The lock is free again: another thread could take it.
  EXPECT_TRUE(m.pc.cpuLock().try_lock());
  m.pc.cpuLock().unlock();

  // A handler that does sti then cli keeps running with interrupts off: line 0 raised inside waits.
  irq.order.clear();
  m.pc.DosSetVector(0x0D, m.pc.InstallCode([&] {
    irq.order.push_back(5);
    m.pc.EnableInterrupts();
    m.pc.RaiseIrq(0);
    irq.order.push_back(50);
    m.pc.DisableInterrupts();
    m.pc.Out8(0x20, 0x20);
  }));
  m.pc.RaiseIrq(5);
  EXPECT_EQ(irq.order, (std::vector<unsigned>{5, 50, 0}));
}

TEST(PcReset, LeavesNothingOfTheLastRunBehind) {
  // What one run leaves in each part, and what a new machine shows there instead.
  MachineFixture fresh;
  MachineFixture used;
  int calls = 0;
  const FarPtr code = used.pc.InstallCode([&] { ++calls; });
  used.pc.DosSetVector(0x1C, code);
  used.pc.Write8({0x2000, 0x0010}, 0x5A);
  used.pc.Out8(0x21, 0xFF);  // every line masked
  used.pc.Out8(0x3C8, 7);
  used.pc.Out8(0x3C9, 63);
  ASSERT_FALSE(used.pc.DosAllocate(0x100).carry);
  used.pc.BiosSetMode(0x13);
  used.pc.Write8({0xA000, 0x0000}, 0x77);
  // A byte of the card's memory at 12345h, and the card running.
  used.pc.Out8(0x323, 0x43);
  used.pc.Out16(0x324, 0x2345);
  used.pc.Out8(0x323, 0x44);
  used.pc.Out8(0x325, 0x01);
  used.pc.Out8(0x327, 0x99);
  used.pc.Out8(0x323, 0x4C);
  used.pc.Out8(0x325, 0x07);
  used.pc.DisableInterrupts();

  used.pc.Reset();

  EXPECT_EQ(used.pc.Read8({0x2000, 0x0010}), 0);
  EXPECT_EQ(used.pc.DosGetVector(0x1C), fresh.pc.DosGetVector(0x1C));
  EXPECT_EQ(used.pc.In8(0x21), fresh.pc.In8(0x21));
  EXPECT_EQ(used.pc.vga().Dac(), fresh.pc.vga().Dac());
  EXPECT_EQ(used.pc.DosAllocate(0x100).ax, fresh.pc.DosAllocate(0x100).ax);
  EXPECT_EQ(used.pc.InstallCode([] {}), fresh.pc.InstallCode([] {}));
  EXPECT_EQ(used.pc.vga().Plane(0)[0], 0);
  EXPECT_EQ(used.pc.gus().Running(), fresh.pc.gus().Running());
  used.pc.Out8(0x323, 0x43);
  used.pc.Out16(0x324, 0x2345);
  used.pc.Out8(0x323, 0x44);
  used.pc.Out8(0x325, 0x01);
  EXPECT_EQ(used.pc.In8(0x327), 0);
  // The old code is gone, and interrupts are taken again.
  used.pc.CallFar(code);
  EXPECT_EQ(calls, 0);
  used.pc.DosSetVector(0x08, used.pc.InstallCode([&] { ++calls; }));
  used.pc.RaiseIrq(0);
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace virdanix::machine
