// The card trace: its line format, and a short program's accesses traced in order with their T.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "host/output/CardTrace.h"
#include "machine/Pc.h"
#include "machine/Time.h"
#include "machine/Timeline.h"
#include "tests/host/AudioFixture.h"

namespace virdanix::host::output {
namespace {

using namespace testing;

// Each expected line holds T, the first access field or "-", the register in two hex digits, and
// the value. The value has four hex digits when the third field is true and two otherwise, with
// "<" before it when the fourth field is true.
TEST(CardTrace, LineFormat) {
  struct Case {
    uint64_t t;
    machine::GusRegisterAccess access;
    const char* line;
  };
  const std::array<Case, 7> cases = {{
      {0, {3, 0x01, 0x1234, true, false}, "0 3 01 1234"},
      {17, {31, 0x0C, 0x0F, false, false}, "17 31 0C 0F"},
      {5, {2, 0x8A, 0x1A2B, true, true}, "5 2 8A <1A2B"},
      {5, {2, 0x80, 0x01, false, true}, "5 2 80 <01"},
      {123456, {0, 0x07, 0x4E20, true, false}, "123456 0 07 4E20"},
      {0, {9, 0x4C, 0x07, false, false}, "0 - 4C 07"},
      {0, {9, 0x8F, 0xE0, false, true}, "0 - 8F <E0"},
  }};
  // Both cases with 9 in the first field print "-" in that column.
  for (const Case& c : cases) EXPECT_EQ(CardTrace::Line(c.t, c.access), c.line);
  // A mix line puts "-" and MIX where the first field and register go.
  EXPECT_EQ(CardTrace::MixLine(42, 0x03), "42 - MIX 03");
}

TEST(CardTrace, TracesAProgramsAccessesWithTheInterruptCount) {
  // The inner block destroys trace and pc before the file is read, so Finish's output is complete
  // on disk.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "virdanix-card-trace.txt";
  {
    StillHost host;
    machine::Pc pc(host, std::filesystem::temp_directory_path());
    CardTrace trace(pc, file);
    Write8(pc, 0x4C, 0x01);
    // None of the writes to 0x43 or 0x44, nor the byte sent to kBase + 0x107, appears in the
    // expected text.
    Write16(pc, 0x43, 0x0010);  // the upload is left out
    Write8(pc, 0x44, 0x00);
    pc.Out8(kBase + 0x107, 0x55);
    pc.Out8(kBase, 0x01);
    // The handler on vector 8 runs on each timer interrupt, and each run traces two lines. Writing
    // 0x20 to port 0x20 acknowledges the interrupt at the PIC.
    pc.DosSetVector(8, pc.InstallCode([&pc] {
      pc.Out8(kBase + 0x102, 2);
      Write16(pc, 0x09, 0xD000);
      pc.Out8(kBase + 0x103, 0x8A);
      pc.In16(kBase + 0x104);
      pc.Out8(0x20, 0x20);
    }));
    // The reload is 0xA9 then 0x04, or 1193, the same as the second term of the AdvanceTo target.
    pc.Out8(0x43, 0x36);
    pc.Out8(0x40, 0xA9);
    pc.Out8(0x40, 0x04);
    pc.timeline().AdvanceTo(65536 * machine::kTicksPerPitClock + 1193 * machine::kTicksPerPitClock);
    trace.Finish();
  }
  std::ifstream in(file);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  // Accesses before any interrupt carry T 0, and the two handler runs carry T 1 and 2.
  EXPECT_EQ(text,
            "0 - 4C 01\n"
            "0 - MIX 01\n"
            "1 2 09 D000\n"
            "1 2 8A <0000\n"
            "2 2 09 D000\n"
            "2 2 8A <0000\n");
}

// The constructor throws std::runtime_error when the folder does not exist, and the message must
// contain the full path.
TEST(CardTrace, FileThatCannotBeCreatedIsNamedInTheError) {
  StillHost host;
  machine::Pc pc(host, std::filesystem::temp_directory_path());
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "no-such-folder-here" / "trace.txt";
  try {
    CardTrace trace(pc, file);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace virdanix::host::output
