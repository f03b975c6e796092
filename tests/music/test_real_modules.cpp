// Every real module at hand loads and plays a few emulated seconds on the card.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "MusicMachineFixture.h"
#include "machine/Pit.h"
#include "machine/Timeline.h"

namespace virdanix::music {
namespace {

// It keeps the largest absolute sample seen on either side and the count of frames passed in.
class PeakSink : public machine::SampleSink {
 public:
  void PutSamples(const machine::StereoSample* out, size_t count) override {
    for (size_t k = 0; k < count; ++k) {
      // Each side is made an int before std::abs, so the magnitude is taken in int.
      peak = std::max({peak, std::abs(int{out[k].left}), std::abs(int{out[k].right})});
    }
    frames += count;
  }
  int peak = 0;
  size_t frames = 0;
};

// The shared modules are read-only, and Windows removes no read-only file: the copy is writable.
void CopyModule(const std::filesystem::path& file, const std::filesystem::path& to) {
  std::filesystem::copy_file(file, to);
  // Only the copy gains owner write permission; the shared source keeps its mode.
  std::filesystem::permissions(to, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
}

// It walks the shared folder recursively for .mod files. With the error_code form, a missing
// folder yields an empty list rather than an exception, and the test then skips. Sorting fixes the
// order the modules run in.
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
    // Each module gets a fresh folder and its own Pc on virtual time, so no state carries from one
    // module to the next.
    const std::filesystem::path folder = testing::FreshFolder();
    CopyModule(file, folder / "module.mod");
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
    // Four emulated seconds pass without real waiting, and the frame count checks that rendering
    // kept up.
    pc.timeline().AdvanceTo(pc.timeline().Now() + 4 * machine::kTicksPerSecond);
    music.StopReplay();
    pc.timeline().SetSink(nullptr);
    EXPECT_GT(sink.frames, 100000u);
    // The module's immediate folder name decides the checks: a file under "malformed" only has to
    // play, not load cleanly.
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

// It keeps every rendered frame in order for comparison.
class Collect : public machine::SampleSink {
 public:
  void PutSamples(const machine::StereoSample* out, size_t count) override { frames.insert(frames.end(), out, out + count); }
  std::vector<machine::StereoSample> frames;
};

// The card's register traffic with the interrupt it fell in.
class AccessLog : public machine::GusObserver {
 public:
  // Each entry records the PIT's fast interrupt count at the moment of the access.
  explicit AccessLog(machine::Pc& pc) : pc_(pc) {}
  void OnRegisterAccess(const machine::GusRegisterAccess& a) override {
    lines.push_back({pc_.pit().FastIrqCount(), a.voice, a.index, a.value, a.word, a.read});
  }
  // Mix-control writes go into the same log with index 0xFF and voice 0, to set them apart from
  // register accesses.
  void OnMixControlWrite(uint8_t value) override { lines.push_back({pc_.pit().FastIrqCount(), 0, 0xFF, value, false, false}); }
  struct Line {
    uint64_t irq;
    uint8_t voice, index;
    uint16_t value;
    bool word, read;
    // The defaulted equality lets two whole logs be compared entry by entry.
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> lines;

 private:
  machine::Pc& pc_;
};

struct Played {
  std::vector<machine::StereoSample> frames;
  std::vector<AccessLog::Line> accesses;
};

// Ten seconds of a module. Eagerly, the frames due are rendered after every interrupt, as a card
// mixed at each interrupt would; otherwise they are left to the card's own port accesses.
Played Play(const std::filesystem::path& file, bool eager) {
  const std::filesystem::path folder = testing::FreshFolder();
  CopyModule(file, folder / "module.mod");
  machine::VirtualTimeHost host;
  machine::Pc pc(host, folder);
  host.Attach(pc);
  const uint16_t port = 0x220;
  Music music(pc, port);
  Collect sink;
  AccessLog log(pc);
  pc.timeline().SetSink(&sink);
  pc.gus().SetObserver(&log);
  music.InitSoundCard();
  music.SetSongDefaults();
  music.LoadModule("module.mod");
  music.StartReplay();
  machine::Timeline& timeline = pc.timeline();
  const machine::Ticks end = timeline.Now() + 10 * machine::kTicksPerSecond;
  while (timeline.Now() < end) {
    // Taking the minimum with end keeps the last eager step from passing the ten seconds.
    timeline.AdvanceTo(eager ? std::min(timeline.NextIrq0(), end) : end);
    if (eager) timeline.RenderDue();
  }
  music.StopReplay();
  pc.timeline().SetSink(nullptr);
  pc.gus().SetObserver(nullptr);
  std::filesystem::remove_all(folder);
  // The results are moved out because sink and log end with this call.
  return {std::move(sink.frames), std::move(log.lines)};
}

// Both runs must give the same frame count, identical frames and the same access log, interrupt
// counts included. Deferring the mixing must therefore change neither the sound nor the card
// traffic.
TEST(RealModules, LazyMixingGivesTheSamplesAndTrafficOfMixingAtEachInterrupt) {
  const std::filesystem::path mods = std::filesystem::path(VIRDANIX_SOURCE_DIR) / ".." / "shared" / "mods";
  for (const char* name : {"debian-freedroid/AnarchyMenu1.mod", "debian-freedroid/starpaws.mod", "misc/test.mod"}) {
    SCOPED_TRACE(name);
    // GTEST_SKIP returns from the test, so one missing file also skips the names after it.
    if (!std::filesystem::exists(mods / name)) GTEST_SKIP() << "no " << name << " in ../shared/mods";
    const Played eager = Play(mods / name, true);
    const Played lazy = Play(mods / name, false);
    ASSERT_EQ(eager.frames.size(), lazy.frames.size());
    size_t differing = 0;
    for (size_t i = 0; i < eager.frames.size(); ++i) {
      differing += eager.frames[i].left != lazy.frames[i].left || eager.frames[i].right != lazy.frames[i].right;
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_TRUE(eager.accesses == lazy.accesses);
    EXPECT_GT(eager.accesses.size(), 1000u) << "the replay drives the card";
  }
}

}  // namespace
}  // namespace virdanix::music
