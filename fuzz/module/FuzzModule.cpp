// Any bytes as a module file: the loader and a few seconds of replay must stay inside their memory,
// never hang and never crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/Pc.h"
#include "machine/Timeline.h"
#include "machine/VirtualTimeHost.h"
#include "music/Music.h"

namespace {

// The DOS current directory of every run, removed when the fuzzer exits.
struct ScratchFolder {
  ScratchFolder() { std::filesystem::create_directories(path); }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("virdanix-fuzz-module-" + std::to_string(::getpid()));
};

const std::filesystem::path& Folder() {
  static const ScratchFolder folder;
  return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace virdanix;
  {
    std::ofstream out(Folder() / "fuzz.mod", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  machine::VirtualTimeHost host;
  machine::Pc pc(host, Folder());
  host.Attach(pc);
  const uint16_t gusBasePort = 0x220;
  music::Music player(pc, gusBasePort);
  player.InitSoundCard();
  player.SetSongDefaults();
  player.LoadModule("fuzz.mod");
  player.StartReplay();
  // Three seconds of the replay's interrupts, straight, then a short stretch on the timeline so that
  // the card also plays what the replay set up. Mixing every frame of the three seconds would cost
  // the fuzzer most of its runs.
  for (int interrupt = 0; interrupt < 3000; ++interrupt) player.TimerHandler();
  pc.timeline().AdvanceTo(pc.timeline().Now() + machine::kTicksPerSecond / 5);
  player.StopReplay();
  return 0;
}
