#pragma once
// A fresh machine in virtual time with the player on it, a folder for module files, a module builder
// and a recorder of the card's register traffic.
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

namespace virdanix::music::testing {

// The bytes of a MOD file, built from its parts.
struct ModuleBuilder {
  struct Sample {
    uint16_t words = 0;  // length as the file gives it
    uint8_t finetune = 0;
    uint8_t volume = 64;
    uint16_t loopStart = 0;  // as the file gives them (words in the 31-instrument form)
    uint16_t loopLength = 0;
    std::vector<uint8_t> data = {};  // empty: 2 x words bytes counting up from 1
  };

  std::string signature = "M.K.";  // empty: the 15-instrument form
  uint8_t songLength = 1;
  uint8_t restart = 0;
  std::vector<uint8_t> orders = {0};
  uint16_t channels = 4;
  std::vector<std::vector<uint8_t>> patterns;  // each 256 x channels bytes; missing ones are zeros
  std::vector<Sample> samples;

  void SetCell(size_t pattern, unsigned row, unsigned channel, std::array<uint8_t, 4> cell) {
    if (patterns.size() <= pattern) patterns.resize(pattern + 1, std::vector<uint8_t>(256u * channels));
    std::copy(cell.begin(), cell.end(), patterns[pattern].begin() + (row * channels + channel) * 4);
  }

  std::vector<uint8_t> Bytes() const {
    const bool longForm = !signature.empty();
    const size_t instruments = longForm ? 31 : 15;
    std::vector<uint8_t> out(20 + 30 * instruments, 0);
    for (size_t i = 0; i < samples.size() && i < instruments; ++i) {
      uint8_t* record = &out[20 + 30 * i];
      const Sample& s = samples[i];
      record[22] = static_cast<uint8_t>(s.words >> 8);
      record[23] = static_cast<uint8_t>(s.words);
      record[24] = s.finetune;
      record[25] = s.volume;
      record[26] = static_cast<uint8_t>(s.loopStart >> 8);
      record[27] = static_cast<uint8_t>(s.loopStart);
      record[28] = static_cast<uint8_t>(s.loopLength >> 8);
      record[29] = static_cast<uint8_t>(s.loopLength);
    }
    out.push_back(songLength);
    out.push_back(restart);
    std::vector<uint8_t> table(128, 0);
    std::copy(orders.begin(), orders.end(), table.begin());
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), signature.begin(), signature.end());
    const unsigned count = 1u + *std::max_element(table.begin(), table.end());
    for (unsigned p = 0; p < count; ++p) {
      if (p < patterns.size()) {
        out.insert(out.end(), patterns[p].begin(), patterns[p].end());
      } else {
        out.insert(out.end(), 256u * channels, 0);
      }
    }
    for (const Sample& s : samples) {
      if (s.words <= 2) continue;
      if (!s.data.empty()) {
        out.insert(out.end(), s.data.begin(), s.data.end());
        continue;
      }
      for (uint32_t k = 0; k < 2u * s.words; ++k) out.push_back(static_cast<uint8_t>(k + 1));
    }
    return out;
  }
};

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
