#pragma once
// A fresh emulated PC in virtual time with its own DOS current directory, for the intro's tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "machine/Dos.h"
#include "machine/Pc.h"
#include "machine/Vga.h"
#include "machine/VirtualTimeHost.h"

namespace virdanix::testing {

class IntroPc {
 public:
  IntroPc()
      : dir_(std::filesystem::temp_directory_path() /
             ("virdanix-intro-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))),
        pc(host, CreateDir(dir_)) {
    host.Attach(pc);
  }
  ~IntroPc() { std::filesystem::remove_all(dir_); }

  void WriteFile(std::string_view name, std::span<const uint8_t> bytes) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Pixel (x, y) of the 640 x 400 virtual screen, read straight from the planes.
  uint8_t Pixel(unsigned x, unsigned y) { return pc.vga().Plane(x % 4)[y * 160 + x / 4]; }

  std::string Console() {
    const std::vector<uint8_t>& log = pc.dos().ConsoleLog();
    return {log.begin(), log.end()};
  }

  // The number of the last retrace that has begun.
  uint64_t RetracesSoFar() {
    const uint64_t dots = pc.host().VideoDotsNow();
    const uint64_t first = machine::Vga::RetraceStartDots(1);
    return dots < first ? 0 : (dots - first) / machine::Vga::kDotsPerFrame + 1;
  }

 private:
  static const std::filesystem::path& CreateDir(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    return dir;
  }
  static inline int counter_ = 0;
  std::filesystem::path dir_;

 public:
  machine::VirtualTimeHost host;
  machine::Pc pc;
};

}  // namespace virdanix::testing
