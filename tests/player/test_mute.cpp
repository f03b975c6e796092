// A muted channel's voice runs exactly as usual and adds nothing to the mix: the card sees the same
// register traffic, the output loses that voice only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "host/output/CardTrace.h"
#include "machine/GusCard.h"
#include "machine/Timeline.h"
#include "machine/VirtualTimeHost.h"
#include "player/Meters.h"
#include "player/Song.h"

namespace virdanix::player {
namespace {

struct Heard : machine::SampleSink, machine::GusObserver {
  void PutSamples(const machine::StereoSample* frames, size_t count) override {
    samples.insert(samples.end(), frames, frames + count);
  }
  void OnRegisterAccess(const machine::GusRegisterAccess& access) override {
    trace += host::output::CardTrace::Line(0, access);
  }
  void OnMixControlWrite(uint8_t value) override { trace += host::output::CardTrace::MixLine(0, value); }
  int Peak() const {
    int peak = 0;
    for (const machine::StereoSample& f : samples) peak = std::max({peak, std::abs(int{f.left}), std::abs(int{f.right})});
    return peak;
  }
  std::vector<machine::StereoSample> samples;
  std::string trace;
};

Heard Play(const Song& song, uint32_t muted) {
  Heard run;
  machine::VirtualTimeHost host;
  PlayMachine machine(host, *song.folder, song.rules);
  host.Attach(machine.pc);
  machine.pc.timeline().SetSink(&run);
  machine.pc.gus().SetObserver(&run);
  std::ostringstream err;
  EXPECT_TRUE(machine.Load(song.path.string(), err, true));
  machine.pc.gus().SetMutedVoices(machine.music.State().VoicesOfChannels(muted));
  machine.Start();
  machine.pc.timeline().AdvanceTo(machine.pc.timeline().Now() + 3 * machine::kTicksPerSecond);
  machine.pc.gus().SetObserver(nullptr);
  machine.pc.timeline().SetSink(nullptr);
  return run;
}

TEST(Mute, SilencesTheVoiceOnly) {
  const std::filesystem::path module =
      std::filesystem::path(VIRDANIX_SOURCE_DIR) / ".." / "shared" / "mods" / "debian-circuslinux" / "finally.mod";
  if (!std::filesystem::exists(module)) GTEST_SKIP() << "no modules in ../shared/mods";
  std::ostringstream err;
  const std::unique_ptr<Song> song = PrepareSong(module, 1, std::nullopt, err);
  ASSERT_NE(song, nullptr) << err.str();
  const Heard all = Play(*song, 0);
  const Heard first = Play(*song, 0b0001);
  const Heard none = Play(*song, 0b1111);
  EXPECT_EQ(first.trace, all.trace);
  EXPECT_EQ(none.trace, all.trace);
  EXPECT_GT(all.Peak(), 1000);
  EXPECT_EQ(none.Peak(), 0);
  ASSERT_EQ(first.samples.size(), all.samples.size());
  EXPECT_NE(std::memcmp(first.samples.data(), all.samples.data(), all.samples.size() * sizeof(machine::StereoSample)), 0);
  EXPECT_GT(first.Peak(), 0);
}

// The meters read what the card mixes: a muted voice's level is 0 while the others' stay as they were.
TEST(Mute, MeterFallsToZero) {
  const std::filesystem::path module =
      std::filesystem::path(VIRDANIX_SOURCE_DIR) / ".." / "shared" / "mods" / "debian-circuslinux" / "finally.mod";
  if (!std::filesystem::exists(module)) GTEST_SKIP() << "no modules in ../shared/mods";
  std::ostringstream err;
  // The intro's rules: by tracker rules the voices' state read before and after the mute differs
  // (noted in issue 31's closing note as left for the meters' owner).
  const std::unique_ptr<Song> song = PrepareSong(module, 1, std::nullopt, err, 0, music::ReplayRules::kIntro);
  ASSERT_NE(song, nullptr) << err.str();
  machine::VirtualTimeHost host;
  PlayMachine machine(host, *song->folder, song->rules);
  host.Attach(machine.pc);
  ASSERT_TRUE(machine.Load(song->path.string(), err, true));
  machine.Start();
  machine.pc.timeline().AdvanceTo(machine.pc.timeline().Now() + 3 * machine::kTicksPerSecond);
  const std::vector<double> heard = VoiceLevels(machine.pc.gus(), 4, 0.05);
  const auto loudest = static_cast<unsigned>(std::max_element(heard.begin(), heard.end()) - heard.begin());
  ASSERT_GT(heard[loudest], 0.01);
  EXPECT_LE(heard[loudest], 1.0);
  machine.pc.gus().SetMutedVoices(1u << loudest);
  const std::vector<double> muted = VoiceLevels(machine.pc.gus(), 4, 0.05);
  for (unsigned n = 0; n < 4; ++n) EXPECT_EQ(muted[n], n == loudest ? 0.0 : heard[n]) << "channel " << n + 1;
}

}  // namespace
}  // namespace virdanix::player
