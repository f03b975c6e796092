// DOS: console output and its log, files of the current directory, the memory arena, termination.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "machine/Dos.h"
#include "test_machine_fixture.h"

namespace virdanix::machine {
namespace {

namespace fs = std::filesystem;
using testing::MachineFixture;

// A DOS current directory of its own for each test, removed afterwards.
class DosTest : public ::testing::Test {
 protected:
  DosTest()
      : root_(fs::temp_directory_path() /
              ("virdanix-dos-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name())),
        directory_(root_ / "cwd") {
    fs::remove_all(root_);
    fs::create_directories(directory_ / "sub");
    Put("DATA.BIN", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    Put("sub/inner.txt", {'x'});
    Put("empty.dat", {});
    Put("Mixed.Cas", {'m'});
    fs::create_directory(directory_ / "folder.dir");
#ifndef _WIN32  // Windows has no FIFO in a folder: there the name is simply missing
    ::mkfifo((directory_ / "pipe.fif").c_str(), 0600);
#endif
    fs::create_directory(root_ / "virdanix-outside");  // what ".." would reach
    std::ofstream(root_ / "virdanix-outside" / "secret.txt") << "s";
    machine_ = std::make_unique<MachineFixture>(directory_);
  }
  ~DosTest() override {
    machine_.reset();
    fs::remove_all(root_);
  }

  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(directory_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  Pc& pc() { return machine_->pc; }

  fs::path root_;
  fs::path directory_;
  std::unique_ptr<MachineFixture> machine_;
};

TEST_F(DosTest, OpenTakesOnlyPlainNamesOfRegularFilesInTheDirectory) {
  struct Case {
    const char* name;
    bool opens;
  };
  const Case cases[] = {
      {"DATA.BIN", true},
      {"data.bin", true},                  // case does not matter
      {std::string_view("data.bin\0junk", 13).data(), true},  // the name ends at its NUL
      {"mixed.cas", true},
      {"missing.bin", false},
      {"sub", false},                      // a folder is no file
      {"folder.dir", false},
      {"pipe.fif", false},                 // nor a FIFO, and opening it must not wait for a writer
      {"sub/inner.txt", false},            // no paths, whichever separator
      {"sub\\inner.txt", false},
      {"../virdanix-outside/secret.txt", false},
      {"..", false},
      {".", false},
      {"", false},
      {"C:DATA.BIN", false},
      {"DATA.*", false},
      {"DATA?.BIN", false},
      {"toolongname.bin", false},
      {"DATA.BINX", false},
      {"DATA.", false},
      {"a.b.c", false},
  };
  for (const Case& c : cases) {
    const DosResult opened = pc().DosOpen(c.name, 0x00);
    EXPECT_EQ(opened.carry, !c.opens) << c.name;
    if (c.opens) {
      EXPECT_GE(opened.ax, 5) << c.name;
      EXPECT_FALSE(pc().DosClose(opened.ax).carry);
    } else {
      EXPECT_EQ(opened.ax, Dos::kFileNotFound) << c.name;
    }
  }
  // Writing is refused: the directory is read-only to the program.
  EXPECT_EQ(pc().DosOpen("DATA.BIN", 0x02).ax, Dos::kAccessDenied);
  EXPECT_EQ(pc().DosOpen("DATA.BIN", 0x07).ax, Dos::kInvalidAccess);
}

TEST_F(DosTest, ReadSeekAndCloseFollowTheFilePosition) {
  const DosResult opened = pc().DosOpen("data.bin", 0);
  ASSERT_FALSE(opened.carry);
  const uint16_t handle = opened.ax;
  std::vector<uint8_t> buffer(16, 0xAA);

  EXPECT_EQ(pc().DosRead(handle, 4, buffer).ax, 4);
  EXPECT_EQ(buffer[3], 3);
  EXPECT_EQ(buffer[4], 0xAA);
  // The count is bounded by the buffer passed.
  EXPECT_EQ(pc().DosRead(handle, 100, std::span(buffer).first(2)).ax, 2);
  EXPECT_EQ(buffer[0], 4);

  struct Seek {
    uint8_t origin;
    uint32_t offset;
    bool carry;
    uint16_t ax;
  };
  const Seek seeks[] = {
      {1, 0, false, 6},
      {1, static_cast<uint32_t>(-2), false, 4},
      {2, 0, false, 10},
      {2, static_cast<uint32_t>(-3), false, 7},
      {0, 100, false, 100},                                // beyond the end is allowed
      {2, static_cast<uint32_t>(-11), true, Dos::kInvalidFunction},  // before the start is not
      {3, 0, true, Dos::kInvalidFunction},
      {0, 0x12345, false, 0x2345},
  };
  uint16_t position = 6;
  for (const Seek& s : seeks) {
    const DosResult result = pc().DosSeek(handle, s.origin, s.offset);
    EXPECT_EQ(result.carry, s.carry) << int(s.origin) << " " << s.offset;
    EXPECT_EQ(result.ax, s.ax) << int(s.origin) << " " << s.offset;
    if (!s.carry) position = result.ax;
  }
  EXPECT_EQ(pc().DosSeek(handle, 1, 0).dx, 0x0001);  // DX:AX = 12345h, unmoved by the refusals
  EXPECT_EQ(position, 0x2345);
  EXPECT_EQ(pc().DosRead(handle, 4, buffer).ax, 0);  // beyond the end: nothing, no error

  ASSERT_FALSE(pc().DosSeek(handle, 0, 8).carry);
  EXPECT_EQ(pc().DosRead(handle, 8, buffer).ax, 2);
  EXPECT_EQ(pc().DosRead(handle, 8, buffer).ax, 0);

  EXPECT_FALSE(pc().DosClose(handle).carry);
  for (const DosResult result :
       {pc().DosClose(handle), pc().DosRead(handle, 1, buffer), pc().DosSeek(handle, 0, 0), pc().DosRead(0x1234, 1, buffer)}) {
    EXPECT_TRUE(result.carry);
    EXPECT_EQ(result.ax, Dos::kInvalidHandle);
  }
}

TEST_F(DosTest, ReadIntoEmulatedMemoryGoesThroughTheAddressSpace) {
  const uint16_t handle = pc().DosOpen("DATA.BIN", 0).ax;
  // Starting two bytes below the top of memory, the rest wraps to linear 0.
  EXPECT_EQ(pc().DosRead(handle, 5, SegOff{0xFFFF, 0x000E}).ax, 5);
  EXPECT_EQ(pc().Read8({0xFFFF, 0x000E}), 0);
  EXPECT_EQ(pc().Read8({0xFFFF, 0x000F}), 1);
  EXPECT_EQ(pc().Read8({0, 0}), 2);
  EXPECT_EQ(pc().Read8({0, 2}), 4);
  EXPECT_EQ(pc().Read8({0, 3}), 0);
  EXPECT_EQ(pc().DosRead(handle, 0xFFFF, SegOff{0x2000, 0}).ax, 5);
  pc().DosClose(handle);
}

TEST_F(DosTest, OpenFilesAreLimited) {
  std::vector<uint16_t> handles;
  for (size_t i = 0; i < Dos::kMaxOpenFiles; ++i) {
    const DosResult opened = pc().DosOpen("empty.dat", 0);
    ASSERT_FALSE(opened.carry);
    handles.push_back(opened.ax);
  }
  EXPECT_EQ(pc().DosOpen("empty.dat", 0).ax, Dos::kTooManyOpenFiles);
  pc().DosClose(handles[3]);
  EXPECT_EQ(pc().DosOpen("empty.dat", 0).ax, handles[3]);  // the lowest free handle again
}

TEST(DosMemory, ArenaAllocatesFirstFitAndRefusesWhatDoesNotFit) {
  MachineFixture m;
  // Every block has a one-paragraph header below it.
  const DosResult a = m.pc.DosAllocate(0x1000);
  const DosResult b = m.pc.DosAllocate(0x0100);
  const DosResult c = m.pc.DosAllocate(0x0010);
  EXPECT_EQ(a.ax, 0x1801);
  EXPECT_EQ(b.ax, 0x2802);
  EXPECT_EQ(c.ax, 0x2903);
  EXPECT_FALSE(m.pc.DosFree(b.ax).carry);
  EXPECT_EQ(m.pc.DosAllocate(0x0200).ax, 0x2914);  // too big for the hole: after c
  EXPECT_EQ(m.pc.DosAllocate(0x0080).ax, 0x2802);  // fits the hole: first fit
  const DosResult tooBig = m.pc.DosAllocate(0xFFFF);
  EXPECT_TRUE(tooBig.carry);
  EXPECT_EQ(tooBig.ax, Dos::kNotEnoughMemory);
  EXPECT_EQ(m.pc.DosFree(0x1234).ax, Dos::kInvalidBlock);
  EXPECT_EQ(m.pc.DosFree(b.ax).ax, 0);
  EXPECT_EQ(m.pc.DosFree(b.ax).ax, Dos::kInvalidBlock);
}

TEST(DosMemory, TheArenaHoldsFiveHundredFortyFourKibibytes) {
  MachineFixture m;
  EXPECT_TRUE(m.pc.DosAllocate(0x8800).carry);  // the header needs its paragraph too
  const DosResult all = m.pc.DosAllocate(0x87FF);
  ASSERT_FALSE(all.carry);
  EXPECT_EQ(all.ax, 0x1801);
  EXPECT_TRUE(m.pc.DosAllocate(0).carry);
  m.pc.DosFree(all.ax);
  // The largest module's patterns (255 patterns of 8 channels would be 32640 paragraphs) and the
  // 64 KiB sample buffer fit together.
  EXPECT_FALSE(m.pc.DosAllocate(0x7F80).carry);
  EXPECT_FALSE(m.pc.DosAllocate(0x0800).carry);
}

TEST(DosConsole, PrintStopsAtTheDollarAndEveryByteIsLogged) {
  MachineFixture m;
  m.pc.DosPrintString("\n\rHello$ignored");
  m.pc.DosPrintString("no terminator");
  const std::vector<uint8_t> message = {'o', 'k', '\n', '\r'};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(m.pc.DosWrite(1, message).ax, 4);
  const std::string quiet = ::testing::internal::GetCapturedStderr();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(m.pc.DosWrite(2, message).ax, 4);
  const std::string loud = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(quiet, "");
  EXPECT_EQ(loud, "ok\n");
  const std::string log(m.pc.dos().ConsoleLog().begin(), m.pc.dos().ConsoleLog().end());
  EXPECT_EQ(log, "\n\rHellono terminatorok\n\rok\n\r");
  EXPECT_EQ(m.pc.DosWrite(7, message).ax, Dos::kInvalidHandle);
}

TEST(DosProgram, TerminateEndsTheProgramWithItsCode) {
  MachineFixture m;
  try {
    m.pc.DosTerminate(3);
    FAIL() << "DosTerminate returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 3);
  }
  // Ending inside a cli leaves the CPU lock free for the audio thread.
  m.pc.DisableInterrupts();
  EXPECT_THROW(m.pc.DosTerminate(0), ProgramExit);
  std::thread other([&] {
    const bool locked = m.pc.cpuLock().try_lock();
    EXPECT_TRUE(locked);
    if (locked) m.pc.cpuLock().unlock();
  });
  other.join();
}

}  // namespace
}  // namespace virdanix::machine
