// The card's output at a sound device's rate: the resampler keeps the tone's pitch and level, gives
// exactly the frames asked for, and follows a change of the card's rate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

#include "host/sound/AudioPump.h"
#include "host/sound/LiveAudio.h"
#include "machine/GusCard.h"
#include "machine/Pc.h"
#include "machine/Time.h"
#include "machine/Timeline.h"
#include "tests/host/AudioFixture.h"

namespace virdanix::host::sound {
namespace {

using namespace testing;

std::vector<int16_t> Pull(AudioPump& pump, size_t frames, size_t buffer) {
  std::vector<int16_t> out(2 * frames);
  for (size_t done = 0; done < frames; done += buffer) pump.Fill(&out[2 * done], std::min(buffer, frames - done));
  return out;
}

TEST(AudioPump, ResampledToneKeepsItsPitchAndLevel) {
  struct Case {
    double deviceRate;
    uint8_t voicesRegister;
    size_t buffer;
  };
  for (const Case c : {Case{48000, 0xD3, 512}, Case{44100, 0xD3, 441}, Case{22050, 0xDF, 1024}, Case{48000, 0x0D, 100}}) {
    StillHost host;
    machine::Pc pc(host, std::filesystem::temp_directory_path());
    PlayTone(pc, 0, c.voicesRegister);
    const double cardRate = pc.gus().OutputRate();
    AudioPump pump(pc, c.deviceRate);
    const std::vector<int16_t> out = Pull(pump, static_cast<size_t>(c.deviceRate), c.buffer);
    EXPECT_EQ(pump.SilentSamples(), 0u);
    const std::vector<double> left = Channel(out, 0, static_cast<size_t>(c.deviceRate / 10));
    EXPECT_NEAR(CyclesPerSample(left) * c.deviceRate, ToneHz(cardRate), ToneHz(cardRate) * 2e-3) << c.deviceRate;
    const double expectedRms = 127.0 * 256 / 2 / std::sqrt(2.0);
    EXPECT_NEAR(Rms(left), expectedRms, expectedRms * 0.02) << c.deviceRate;
    EXPECT_EQ(Rms(Channel(out, 1)), 0.0);
    // The timeline went as far as the device's second needed, give or take the resampler's delay.
    EXPECT_NEAR(static_cast<double>(pc.timeline().Now()) / machine::kTicksPerSecond, 1.0, 0.05) << c.deviceRate;
  }
}

TEST(AudioPump, FollowsAChangeOfTheCardsRate) {
  StillHost host;
  machine::Pc pc(host, std::filesystem::temp_directory_path());
  PlayTone(pc, 0, 0xCD);  // 14 voices: 44100 Hz
  AudioPump pump(pc, 48000);
  Pull(pump, 24000, 512);
  Write8(pc, 0x0E, 0xDF);  // 32 voices: 19293.75 Hz, the tone drops with it
  const std::vector<int16_t> out = Pull(pump, 48000, 512);
  EXPECT_EQ(pump.SilentSamples(), 0u);
  const std::vector<double> after = Channel(out, 0, 4800);
  EXPECT_NEAR(CyclesPerSample(after) * 48000, ToneHz(617400.0 / 32), ToneHz(617400.0 / 32) * 2e-3);
}

// Live: with SDL's dummy driver the device's demand drives the timeline; with no driver at all the
// wall clock does. Either way emulated time moves on its own after Start.
TEST(LiveAudio, TimelineRunsWithADeviceAndWithout) {
  for (const char* driver : {"dummy", "no-such-driver"}) {
    setenv("SDL_AUDIODRIVER", driver, 1);
    StillHost host;
    machine::Pc pc(host, std::filesystem::temp_directory_path());
    PlayTone(pc, 7);
    LiveAudio audio(pc);
    audio.Start();
    EXPECT_EQ(audio.HasDevice(), std::string(driver) == "dummy") << driver;
    machine::Ticks now = 0;
    for (int i = 0; i < 500 && now < machine::kTicksPerSecond / 20; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      const std::lock_guard lock(pc.cpuLock());
      now = pc.timeline().Now();
    }
    audio.Stop();
    EXPECT_GE(now, machine::kTicksPerSecond / 20) << driver;
  }
  unsetenv("SDL_AUDIODRIVER");
}

// A device that goes away during the show: one line, and the wall clock drives the timeline on from
// where the device left it.
TEST(LiveAudio, ADeviceThatGoesAwayLeavesTheShowRunningSilent) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  StillHost host;
  machine::Pc pc(host, std::filesystem::temp_directory_path());
  PlayTone(pc, 7);
  LiveAudio audio(pc);
  audio.Start();
  ASSERT_TRUE(audio.HasDevice());
  const auto now = [&] {
    const std::lock_guard lock(pc.cpuLock());
    return pc.timeline().Now();
  };
  std::ostringstream said;
  std::streambuf* const stderrBuffer = std::cerr.rdbuf(said.rdbuf());
  audio.DeviceRemoved(audio.Device() + 1);  // another device
  EXPECT_TRUE(audio.HasDevice());
  const SDL_AudioDeviceID device = audio.Device();
  audio.DeviceRemoved(device);
  audio.DeviceRemoved(device);
  std::cerr.rdbuf(stderrBuffer);
  EXPECT_FALSE(audio.HasDevice());
  EXPECT_EQ(said.str(), "virdanix: the sound device went away; the show goes on silent\n");
  const machine::Ticks removed = now();
  machine::Ticks later = removed;
  for (int i = 0; i < 500 && later < removed + machine::kTicksPerSecond / 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    later = now();
  }
  audio.Stop();
  EXPECT_GE(later, removed + machine::kTicksPerSecond / 20);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace virdanix::host::sound
