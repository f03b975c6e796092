#pragma once
// The fuzzer's bytes as the module file of a player on the fuzz machine: samples bounded by the bytes
// the file holds, the card set up and the song's defaults set as the intro does before it loads.
#include <cstdint>
#include <span>

#include "music/Music.h"

namespace virdanix::fuzz {

void LoadFuzzedModule(music::Music& player, std::span<const uint8_t> file);

}  // namespace virdanix::fuzz
