#pragma once
// A fresh machine in virtual time with the player on it, a folder for module files and a recorder of the card's register traffic.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "machine/GusCard.h"
#include "machine/Pc.h"
#include "machine/VirtualTimeHost.h"
#include "music/Music.h"
#include "tests/common/ModuleBuilder.h"

namespace virdanix::music::testing {

using tests::ModuleBuilder;

// Every register access of the card, in order.
class RegisterLog : public machine::GusObserver {
 public:
  void OnRegisterAccess(const machine::GusRegisterAccess& access) override { accesses.push_back(access); }
  void OnMixControlWrite(uint8_t value) override { mixControl.push_back(value); }
  std::vector<machine::GusRegisterAccess> accesses;
  std::vector<uint8_t> mixControl;
};

inline std::filesystem::path FreshFolder() {
  static std::atomic<unsigned> serial{0};
  const auto folder = std::filesystem::temp_directory_path() /
                      ("virdanix-music-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

class MusicMachine : public ::testing::Test {
 protected:
  MusicMachine() : folder_(FreshFolder()), pc(host, folder_), music(pc, gusBasePort) { host.Attach(pc); }
  ~MusicMachine() override {
    pc.gus().SetObserver(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Sets up the card and the song, loads the module as the intro does.
  void Load(const ModuleBuilder& module) {
    WriteFile("song.mod", module.Bytes());
    music.InitSoundCard();
    music.SetSongDefaults();
    music.LoadModule("song.mod");
  }

  uint8_t DramByte(uint32_t address) {
    pc.Out8(0x323, 0x43);
    pc.Out16(0x324, static_cast<uint16_t>(address));
    pc.Out8(0x323, 0x44);
    pc.Out8(0x325, static_cast<uint8_t>(address >> 16));
    return pc.In8(0x327);
  }

  // Runs the timer handler `count` times, as interrupts would.
  void Interrupts(unsigned count) {
    for (unsigned k = 0; k < count; ++k) music.TimerHandler();
  }

  std::filesystem::path folder_;
  machine::VirtualTimeHost host;
  machine::Pc pc;
  uint16_t gusBasePort = 0x220;
  Music music;
};

}  // namespace virdanix::music::testing
