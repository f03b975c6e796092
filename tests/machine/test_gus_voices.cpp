// Playback, volume, ramps, pan and the mix, measured on the card's output frames.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "machine/GusCard.h"
#include "test_gus_ports.h"

namespace virdanix::machine {
namespace {

using testing::GusPorts;

class GusVoices : public ::testing::Test {
 protected:
  GusVoices() { ports.PowerUp(); }

  // A byte everywhere in [address, address + count).
  void Fill(uint32_t address, uint32_t count, int8_t value) {
    ports.Upload(address, std::vector<int8_t>(count, value));
  }
  // A voice parked (stopped) on a byte, so that it sounds that byte in every frame.
  void Park(uint8_t voice, uint32_t address, uint16_t volume, uint8_t pan, uint16_t fraction = 0) {
    ports.Voice(voice);
    ports.Write8(0x00, 0x03);
    ports.Address(0x0A, address, fraction);
    ports.Write16(0x09, volume);
    ports.Write8(0x0C, pan);
  }

  GusCard card;
  GusPorts ports{card};
};

TEST_F(GusVoices, LoopedVoiceRepeatsAtThePeriodItsFrequencyGives) {
  // A square wave of 64 bytes (and the copy of its last byte): one cycle per pass through the loop.
  for (const uint16_t frequency : {uint16_t{1024}, uint16_t{2048}, uint16_t{276}, uint16_t{1094}, uint16_t{131}}) {
    GusCard fresh;
    GusPorts p(fresh);
    p.PowerUp();
    p.Upload(0x1000, std::vector<int8_t>(32, 100));
    p.Upload(0x1020, std::vector<int8_t>(33, -100));
    p.Play(0, 0x1000, 0x1040, frequency, 0x08);
    const std::vector<StereoSample> frames = p.Render(200000);
    std::vector<size_t> rises;
    for (size_t i = 1; i < frames.size(); ++i) {
      if (frames[i - 1].left < 0 && frames[i].left >= 0) rises.push_back(i);
    }
    ASSERT_GE(rises.size(), 10u) << frequency;
    const double measured = static_cast<double>(rises.back() - rises.front()) / static_cast<double>(rises.size() - 1);
    const double expected = 64.0 * 512.0 / (frequency >> 1);
    EXPECT_NEAR(measured, expected, expected * 1e-3) << frequency;
    EXPECT_EQ(p.Read8(0x80) & 0x01, 0) << "a looping voice never stops";
  }
}

TEST_F(GusVoices, OneShotVoiceStopsAtItsEndAndStaysThere) {
  struct Case {
    uint32_t length;
    uint16_t frequency;
    size_t framesToEnd;  // the first frame count whose steps reach the end
  };
  const std::array<Case, 3> cases = {{{100, 1024, 100}, {100, 2048, 50}, {10, 300, 35}}};
  for (const Case& c : cases) {
    GusCard fresh;
    GusPorts p(fresh);
    p.PowerUp();
    p.Play(2, 0x2000, 0x2000 + c.length, c.frequency, 0x00);
    p.Render(c.framesToEnd - 1);
    EXPECT_EQ(p.Read8(0x80) & 0x01, 0) << c.length << "/" << c.frequency;
    p.Render(1);
    EXPECT_EQ(p.Read8(0x80) & 0x01, 1) << c.length << "/" << c.frequency;
    EXPECT_EQ(p.FinePosition(), (0x2000 + c.length) << 9);
    p.Render(50);
    EXPECT_EQ(p.FinePosition(), (0x2000 + c.length) << 9);
  }
}

TEST_F(GusVoices, LoopGoesBackToTheStartPlusTheOvershoot) {
  // Loop [0x3000, 0x300A), 3.5 samples a frame: after n frames the voice is 3.5 n into an endless loop.
  for (const uint32_t frames : {1u, 5u, 6u, 40u, 1001u}) {
    GusCard fresh;
    GusPorts p(fresh);
    p.PowerUp();
    p.Play(1, 0x3000, 0x300A, 3584, 0x08);  // a step of 1792/512 = 3.5 samples
    p.Render(frames);
    const uint32_t travelled = frames * 1792;
    EXPECT_EQ(p.FinePosition(), (0x3000u << 9) + travelled % (10u << 9)) << frames;
  }
}

TEST_F(GusVoices, PositionReadReturnsTheAddressBeingPlayed) {
  for (const uint16_t volume : {uint16_t{0xFFF0}, uint16_t{0x0000}}) {  // heard or silent, it moves the same
    GusCard fresh;
    GusPorts p(fresh);
    p.PowerUp();
    p.Play(3, 0x12345, 0x20000, 1024, 0x00, volume);  // one sample a frame
    p.Render(100);
    p.Voice(3);
    EXPECT_EQ(p.Position(), static_cast<uint16_t>(0x12345 + 100)) << volume;
    p.Write8(0x00, 0x03);
    p.Render(100);
    EXPECT_EQ(p.Position(), static_cast<uint16_t>(0x12345 + 100)) << "a stopped voice does not move";
    p.Write8(0x00, 0x40);  // backwards
    p.Render(45);
    EXPECT_EQ(p.Position(), static_cast<uint16_t>(0x12345 + 55)) << volume;
  }
}

TEST_F(GusVoices, RampsTakeTheFramesTheirStepImpliesAndEndAtTheBound) {
  struct Case {
    uint16_t volume;
    uint8_t rate, lower, upper, control;
    size_t frames;
    uint16_t finalVolume;
  };
  const std::array<Case, 5> cases = {{
      {0x4E20, 0x3F, 0x4E, 0xDF, 0x00, 37, 0xDF00},      // (DF0h - 4E2h) / 63, rounded up
      {0xDF80, 0x3F, 0x4E, 0xDF, 0x40, 37, 0x4E00},      // (DF8h - 4E0h) / 63, rounded up
      {0x4E20, 0x7F, 0x4E, 0xDF, 0x00, 8 * 37, 0xDF00},  // a step every 8 frames
      {0x5000, 0x81, 0x40, 0x51, 0x00, 64 * 16, 0x5100},
      {0xD550, 0x3F, 0xD5, 0xD5, 0x00, 1, 0xD500},       // already past the bound: it ends there
  }};
  for (const Case& c : cases) {
    GusCard fresh;
    GusPorts p(fresh);
    p.PowerUp();
    p.Voice(0);
    p.Write16(0x09, c.volume);
    p.Write8(0x06, c.rate);
    p.Write16(0x07, static_cast<uint16_t>(c.lower << 8));
    p.Write16(0x08, static_cast<uint16_t>(c.upper << 8));
    p.Write8(0x0D, c.control);
    size_t frames = 0;
    uint16_t previous = c.volume & 0xFFF0;
    while ((p.Read8(0x8D) & 0x01) == 0 && frames < 100000) {
      p.Render(1);
      ++frames;
      const uint16_t now = p.Read16(0x89);
      if (c.frames > 1 && c.control == 0x00) {
        EXPECT_GE(now, previous);
      }
      if (c.frames > 1 && c.control == 0x40) {
        EXPECT_LE(now, previous);
      }
      previous = now;
    }
    EXPECT_EQ(frames, c.frames) << std::hex << c.volume;
    EXPECT_EQ(p.Read16(0x89), c.finalVolume) << std::hex << c.volume;
  }
}

TEST_F(GusVoices, LoopingRampRestartsFromTheOtherBound) {
  ports.Voice(0);
  ports.Write16(0x09, 0x4E00);
  ports.Write8(0x06, 0x3F);
  ports.Write8(0x07, 0x4E);
  ports.Write8(0x08, 0x60);
  ports.Write8(0x0D, 0x08);
  std::vector<uint16_t> volumes;
  for (int i = 0; i < 20; ++i) {
    ports.Render(1);
    volumes.push_back(ports.Read16(0x89));
  }
  EXPECT_EQ(ports.Read8(0x8D) & 0x01, 0);
  EXPECT_EQ(volumes[4], 0x4E00) << "(600h - 4E0h) / 3Fh rounds up to 5 steps, then the lower bound";
  EXPECT_EQ(volumes[5], 0x4E00 + (0x3F << 4));
}

TEST_F(GusVoices, VolumeIsLogarithmicAndZeroIsSilent) {
  Fill(0x100, 2, 127);
  struct Case {
    uint16_t volume;
    int16_t left;
  };
  // 127 x 2^9 x (256 + m) x 2^e x 2^15 / 2^40
  const std::array<Case, 6> cases = {{{0xFFF0, 32448}, {0xF000, 16256}, {0xE000, 8128}, {0x8000, 127}, {0x1000, 0}, {0x0000, 0}}};
  for (const Case& c : cases) {
    Park(0, 0x100, c.volume, 0);
    const StereoSample frame = ports.Render(1)[0];
    EXPECT_EQ(frame.left, c.left) << std::hex << c.volume;
    EXPECT_EQ(frame.right, 0);
  }
}

TEST_F(GusVoices, PanFollowsAConstantPowerLawFromLeftToRight) {
  Fill(0x100, 2, 127);
  double previousLeft = 1e9;
  for (uint8_t pan = 0; pan < 16; ++pan) {
    Park(0, 0x100, 0xF000, pan);
    const StereoSample frame = ports.Render(1)[0];
    if (pan == 0) {
      EXPECT_EQ(frame.right, 0);
    }
    if (pan == 15) {
      EXPECT_EQ(frame.left, 0);
    }
    EXPECT_LT(frame.left, previousLeft);
    previousLeft = frame.left;
    const double power = std::hypot(frame.left, frame.right);
    EXPECT_NEAR(power, 16256.0, 2.0) << int{pan};
  }
  Park(0, 0x100, 0xF000, 7);
  const StereoSample seven = ports.Render(1)[0];
  Park(0, 0x100, 0xF000, 8);
  const StereoSample eight = ports.Render(1)[0];
  EXPECT_EQ(seven.left, eight.right);
  EXPECT_EQ(seven.right, eight.left);
}

TEST_F(GusVoices, StoppedVoiceSoundsWhateverIsUnderItNow) {
  Fill(0x300, 2, 50);
  Park(0, 0x300, 0xF000, 0);
  const int16_t fifty = ports.Render(3)[2].left;
  EXPECT_EQ(fifty, 50 * 128);
  Fill(0x300, 2, -50);  // the bytes change under the parked voice
  EXPECT_EQ(ports.Render(1)[0].left, -fifty);
  ports.Write16(0x09, 0xE000);
  EXPECT_EQ(ports.Render(1)[0].left, -fifty / 2);
  ports.Write8(0x0C, 15);
  EXPECT_EQ(ports.Render(1)[0].left, 0);
}

TEST_F(GusVoices, InterpolatesBetweenTheByteAndTheNext) {
  const std::array<int8_t, 2> bytes = {0, 100};
  ports.Upload(0x200, bytes);
  Park(0, 0x200, 0xF000, 0);
  const int16_t full = ports.Render(1)[0].left;
  EXPECT_EQ(full, 0);
  Park(0, 0x201, 0xF000, 0);
  const int16_t hundred = ports.Render(1)[0].left;
  Park(0, 0x200, 0xF000, 0, 256);
  const int16_t half = ports.Render(1)[0].left;
  Park(0, 0x200, 0xF000, 0, 128);
  const int16_t quarter = ports.Render(1)[0].left;
  EXPECT_NEAR(half, hundred / 2, 1);
  EXPECT_NEAR(quarter, hundred / 4, 1);
}

TEST_F(GusVoices, ResetAndTheOutputSwitchesSilenceTheCard) {
  Fill(0x100, 0x200, 60);
  const auto playing = [&](GusPorts& p) { p.Play(0, 0x100, 0x2FF, 64, 0x00, 0xF000, 0); };
  struct Case {
    const char* what;
    uint8_t reset, mix;
    bool moves;
  };
  const std::array<Case, 4> cases = {{
      {"running", 0x07, 0x01, true},
      {"held in reset", 0x00, 0x01, false},
      {"DAC off", 0x01, 0x01, true},
      {"line out off", 0x07, 0x03, true},
  }};
  for (const Case& c : cases) {
    GusCard fresh;
    GusPorts p(fresh);
    p.PowerUp();
    p.Upload(0x100, std::vector<int8_t>(0x200, 60));
    playing(p);
    p.Write8(0x4C, c.reset);
    p.MixControl(c.mix);
    const std::vector<StereoSample> frames = p.Render(64);
    const bool sounds = frames.back().left != 0;
    EXPECT_EQ(sounds, c.reset == 0x07 && c.mix == 0x01) << c.what;
    p.Voice(0);
    EXPECT_EQ(p.FinePosition() != (0x100u << 9), c.moves) << c.what;
  }
  // Reset stops every voice and ramp; they stay stopped when the card runs again.
  ports.Play(5, 0x100, 0x2FF, 64, 0x08);
  ports.Write8(0x0D, 0x00);
  ports.Write8(0x4C, 0x00);
  ports.Write8(0x4C, 0x07);
  ports.Voice(5);
  EXPECT_EQ(ports.Read8(0x80) & 0x03, 0x03);
  EXPECT_EQ(ports.Read8(0x8D) & 0x03, 0x03);
}

TEST_F(GusVoices, OnlyActiveVoicesAreMixedAndLoudVoicesClampNotWrap) {
  Fill(0x100, 2, 127);
  for (uint8_t voice = 0; voice < 32; ++voice) Park(voice, 0x100, 0xFFF0, 0);
  EXPECT_EQ(ports.Render(1)[0].left, INT16_MAX) << "20 full voices clamp";
  ports.Write8(0x0E, 0xC3);  // 4 voices
  EXPECT_EQ(card.ActiveVoices(), 14u);
  Fill(0x100, 2, -128);
  EXPECT_EQ(ports.Render(1)[0].left, INT16_MIN);
  for (uint8_t voice = 1; voice < 32; ++voice) Park(voice, 0x100, 0x0000, 0);
  EXPECT_EQ(ports.Render(1)[0].left, -32704) << "one full voice on one side just fits";
}

// The mixer runs stretches of frames between events (an end, a ramp step or bound); how the frames are
// batched must not change a single sample.
TEST_F(GusVoices, BatchSizeDoesNotChangeTheOutput) {
  struct VoiceSetup {
    uint32_t start, end;
    uint16_t frequency;
    uint8_t mode, rampRate, rampControl;
    uint16_t volume;
  };
  const std::array<VoiceSetup, 8> setups = {{
      {0, 500, 1024, 0x08, 0x3F, 0x00, 0x4E20},     // loop, ramp up once
      {600, 700, 3000, 0x18, 0x05, 0x18, 0xC000},   // loop both ways, ramp looping both ways
      {800, 1600, 777, 0x00, 0x41, 0x40, 0xE000},   // one shot, ramp down every 8 frames
      {2000, 2010, 1500, 0x48, 0x81, 0x08, 0xA000}, // backwards loop, ramp every 64 frames, looping
      {3000, 3300, 0, 0x08, 0xC2, 0x00, 0xB000},    // frequency 0, ramp every 512 frames
      {4000, 4001, 60000, 0x08, 0x3F, 0x48, 0xD000},
      {5000, 4000, 900, 0x08, 0x00, 0x00, 0x9000},  // end before start, ramp of step 0
      {6000, 9000, 255, 0x40, 0x3F, 0x40, 0xF000},  // backwards one shot
  }};
  const auto run = [&](size_t batch) {
    GusCard c;
    GusPorts p(c);
    p.PowerUp();
    std::vector<int8_t> wave(10000);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<int8_t>(i * 13 + (i >> 5) * 7);
    p.Upload(0, wave);
    for (uint8_t v = 0; v < setups.size(); ++v) {
      const VoiceSetup& s = setups[v];
      p.Play(v, s.start, s.end, s.frequency, 0x03, s.volume, static_cast<uint8_t>(v * 2));
      if ((s.mode & 0x40) != 0) p.Address(0x0A, s.end);
      p.Write8(0x06, s.rampRate);
      p.Write8(0x07, 0x60);
      p.Write8(0x08, 0xE0);
      p.Write8(0x0D, s.rampControl);
      p.Write8(0x00, s.mode);
    }
    std::vector<StereoSample> all;
    while (all.size() < 40000) {
      const std::vector<StereoSample> part = p.Render(batch);
      all.insert(all.end(), part.begin(), part.end());
    }
    return all;
  };
  const std::vector<StereoSample> single = run(1);
  for (const size_t batch : {size_t{7}, size_t{31}, size_t{256}, size_t{1000}}) {
    const std::vector<StereoSample> batched = run(batch);
    size_t differing = 0;
    for (size_t i = 0; i < single.size(); ++i) {
      differing += single[i].left != batched[i].left || single[i].right != batched[i].right;
    }
    EXPECT_EQ(differing, 0u) << "batch " << batch;
  }
}

TEST_F(GusVoices, SameTrafficGivesTheSameSamples) {
  const auto run = [](GusCard& c) {
    GusPorts p(c);
    p.PowerUp();
    std::vector<int8_t> wave(4096);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<int8_t>((i * 37) ^ (i >> 3));
    p.Upload(0, wave);
    for (uint8_t voice = 0; voice < 8; ++voice) {
      p.Play(voice, voice * 300u, voice * 300u + 1000, static_cast<uint16_t>(300 + voice * 97), 0x08, 0xC000, static_cast<uint8_t>(voice * 2));
      p.Write8(0x06, 0x3F);
      p.Write8(0x07, 0x4E);
      p.Write8(0x08, 0xDF);
      p.Write8(0x0D, 0x18);
    }
    return p.Render(20000);
  };
  GusCard a;
  GusCard b;
  const std::vector<StereoSample> first = run(a);
  const std::vector<StereoSample> second = run(b);
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(first[i].left, second[i].left) << i;
    ASSERT_EQ(first[i].right, second[i].right) << i;
  }
}

}  // namespace
}  // namespace virdanix::machine
