// Every real module at hand loads and plays a few emulated seconds on the card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "MusicMachineFixture.h"
#include "machine/Timeline.h"

namespace virdanix::music {
namespace {

class PeakSink : public machine::FrameSink {
 public:
  void PutFrames(const machine::StereoFrame* out, size_t count) override {
    for (size_t k = 0; k < count; ++k) {
      peak = std::max({peak, std::abs(int{out[k].left}), std::abs(int{out[k].right})});
    }
    frames += count;
  }
  int peak = 0;
  size_t frames = 0;
};

std::vector<std::filesystem::path> RealModules() {
  std::vector<std::filesystem::path> modules;
  const std::filesystem::path folder = std::filesystem::path(VIRDANIX_SOURCE_DIR) / ".." / "shared" / "mods";
  std::error_code error;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    if (entry.is_regular_file() && entry.path().extension() == ".mod") modules.push_back(entry.path());
  }
  std::sort(modules.begin(), modules.end());
  return modules;
}

TEST(RealModules, EachLoadsAndPlays) {
  const std::vector<std::filesystem::path> modules = RealModules();
  if (modules.empty()) GTEST_SKIP() << "no modules in ../shared/mods";
  for (const std::filesystem::path& file : modules) {
    SCOPED_TRACE(file.string());
    const std::filesystem::path folder = testing::FreshFolder();
    std::filesystem::copy_file(file, folder / "module.mod");
    machine::VirtualTimeHost host;
    machine::Pc pc(host, folder);
    host.Attach(pc);
    const uint16_t port = 0x240;
    Music music(pc, port);
    PeakSink sink;
    pc.timeline().SetSink(&sink);
    music.InitSoundCard();
    music.SetSongDefaults();
    music.LoadModule("module.mod");
    music.StartReplay();
    pc.timeline().AdvanceTo(pc.timeline().Now() + 4 * machine::kTicksPerSecond);
    music.StopReplay();
    pc.timeline().SetSink(nullptr);
    EXPECT_GT(sink.frames, 100000u);
    const std::string kind = file.parent_path().filename().string();
    if (kind != "malformed") {
      EXPECT_EQ(music.LoaderStatus(), LoaderLoaded);
      EXPECT_FALSE(music.Warnings().fileEndedEarly);
    }
    // The player test files may start with silence or loop on an empty row; the songs may not.
    if (kind.starts_with("debian-")) {
      EXPECT_GT(sink.peak, 64) << "something is heard";
    }
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
}  // namespace virdanix::music
