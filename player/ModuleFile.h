#pragma once
// What the player learns from a module file before the machine loads it: that it is a regular file
// (opened without blocking, so a FIFO or a device cannot hang the player), and that its header is a
// module the replay can play. The intro's own loader takes any file as it comes; this check is the
// player's alone.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "music/ReplayRules.h"

namespace virdanix::player {

struct ModuleHeader {
  std::string title;
  std::string format;  // the signature, or "no signature"
  unsigned channels = 4;
  unsigned instruments = 31;
  unsigned instrumentsWithData = 0;
  unsigned songLength = 0;  // order positions
  std::vector<std::string> sampleNames;  // one per instrument; where modules keep their text
  struct Instrument {
    uint32_t length = 0;  // bytes
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;
    int finetune = 0;  // -8 to 7
    unsigned volume = 0;
  };
  std::vector<Instrument> instrumentFacts;  // one per instrument, as its record says
};

struct ModuleFile {
  ModuleHeader header;
};

// Throws std::runtime_error with one line naming the file and why when it is not a playable module.
ModuleFile CheckModuleFile(const std::filesystem::path& path, music::ReplayRules rules);

// The same check on bytes already read: `fileSize` is the whole file's, `head` its first bytes (at
// least the 1084 of a 31-instrument header when the file has them). Empty when playable, else why not.
std::string WhyNotPlayable(const uint8_t* head, size_t headSize, uint64_t fileSize, ModuleHeader& header,
                           music::ReplayRules rules);

}  // namespace virdanix::player
