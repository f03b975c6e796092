#pragma once
// Lays out a song and its samples as a 31-instrument MOD file.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/compose/Score.h"
#include "tools/compose/Synth.h"

namespace virdanix::tools::compose {

struct ModuleInstrument {
  int number = 0;  // 1 to 31
  std::string name;
  int volume = 64;   // 0 to 64
  int finetune = 0;  // -8 to 7
  SampleData sample;
};

std::vector<uint8_t> WriteModule(const Song& song, const std::vector<ModuleInstrument>& instruments);

}  // namespace virdanix::tools::compose
