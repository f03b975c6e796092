// What the player says when the intro's loader leaves part of a module out: the show's words for
// the same outcomes (host/notation/ModuleLoad), with what the player does about it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/VirtualTimeHost.h"
#include "player/ModuleFolder.h"
#include "player/PlayMachine.h"
#include "tests/common/ModuleBuilder.h"

namespace virdanix::player {
namespace {

std::vector<uint8_t> Playable() {
  tests::ModuleBuilder module;
  module.samples = {tests::ModuleBuilder::Sample{}};
  module.samples[0].words = 16;
  module.SetCell(0, 0, 0, {0x01, 0xAC, 0x10, 0x00});
  return module.Bytes();
}

std::vector<uint8_t> CutShort() {
  std::vector<uint8_t> bytes = Playable();
  bytes.resize(1084 + 100);  // the header whole, the pattern and the sample not
  return bytes;
}

// 251 patterns of 2 KiB leave less than a sample's buffer free.
std::vector<uint8_t> NoRoomForSamples() {
  tests::ModuleBuilder module;
  module.signature = "8CHN";
  module.channels = 8;
  module.orders = {250};
  return module.Bytes();
}

TEST(PlayMachine, SaysWhatTheLoaderLeftOutInTheShowsWords) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool quiet;
    const char* says;
  } cases[] = {
      {"whole", Playable(), false, ""},
      {"cut short", CutShort(), false,
       "virdanix-play: song.mod is shorter than its header says; the missing part plays as silence\n"},
      {"cut short, quiet", CutShort(), true, ""},
      {"no room for samples", NoRoomForSamples(), false,
       "virdanix-play: song.mod leaves the emulated PC no memory to load its samples; it plays without them\n"},
  };
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "player_load_messages";
  std::filesystem::create_directories(dir);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = dir / "song.mod";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    const ModuleFolder folder(file);
    machine::VirtualTimeHost host;
    PlayMachine machine(host, folder, music::ReplayRules::kIntro);
    host.Attach(machine.pc);
    std::ostringstream err;
    EXPECT_TRUE(machine.Load("song.mod", err, c.quiet));
    EXPECT_EQ(err.str(), c.says);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace virdanix::player
