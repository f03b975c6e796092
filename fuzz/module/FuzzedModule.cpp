#include "fuzz/module/FuzzedModule.h"

#include "fuzz/common/ScratchFolder.h"
#include "fuzz/module/SampleBound.h"

namespace virdanix::fuzz {

void LoadFuzzedModule(music::Music& player, std::span<const uint8_t> file) {
  PutScratchFile("fuzz.mod", WithSamplesBoundedByFile(file));
  player.InitSoundCard();
  player.SetSongDefaults();
  player.LoadModule("fuzz.mod");
}

}  // namespace virdanix::fuzz
