// The vector paths of the voice mix against the scalar loop, the reference: the same 64-bit sums and
// the same voice registers after every batch, over set-ups that reach each path's edges.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "machine/GusDram.h"
#include "machine/GusVectorMix.h"
#include "machine/GusVoice.h"

namespace virdanix::machine::gus {
namespace {

constexpr uint32_t kTop = Dram::kSize - 1;

// A voice set-up in register terms. Addresses are in whole samples with a 9-bit fraction beside them.
struct VoiceSetup {
  const char* what;
  uint8_t control;  // voice control: loop, bidirectional, backwards bits
  uint16_t frequency;
  uint32_t start, end, position;
  uint16_t positionFraction = 0;
  uint16_t volume = 0xE800;
  uint8_t pan = 3;
  uint8_t rampRate = 0;
  uint8_t rampStart = 0, rampEnd = 0;
  uint8_t rampControl = kStopped | kStop;
  bool writeBetweenBatches = false;  // the program changes sample bytes under the voice
};

constexpr uint16_t FrequencyOfStep(uint32_t step) { return static_cast<uint16_t>(step << 1); }

const VoiceSetup kSetups[] = {
    {"one sample a frame", kLoop, FrequencyOfStep(512), 0x1000, 0x1800, 0x1000},
    {"slow, fractions only", kLoop, FrequencyOfStep(37), 0x1000, 0x1100, 0x1000, 0x1F3},
    {"step 2040", kLoop, FrequencyOfStep(2040), 0x2000, 0x9000, 0x2000, 0x101},
    {"step 2050", kLoop, FrequencyOfStep(2050), 0x2000, 0x9000, 0x2000, 0x1FF},
    {"step 2060", kLoop, FrequencyOfStep(2060), 0x2000, 0x9000, 0x2000, 0x0FF},
    {"largest step a 64-byte window holds", kLoop, FrequencyOfStep(2116), 0x2000, 0x9000, 0x2000, 0x1FF},
    {"first step beyond the window", kLoop, FrequencyOfStep(2117), 0x2000, 0x9000, 0x2000, 0x1FF},
    {"step 4000", kLoop, FrequencyOfStep(4000), 0x2000, 0x20000, 0x2000, 0x1AB},
    {"step 16383", kLoop, FrequencyOfStep(16383), 0x2000, 0x90000, 0x2000},
    {"up to the 1 MiB wrap", 0, FrequencyOfStep(700), kTop - 3000, kTop, kTop - 3000, 0x123},
    {"looping at the top of memory", kLoop, FrequencyOfStep(1500), kTop - 900, kTop, kTop - 40, 0x1F0},
    {"backwards from the top", kBackwards | kLoop, FrequencyOfStep(1900), kTop - 2000, kTop, kTop - 1, 0x1FF},
    {"backwards near address 0", kBackwards | kLoop, FrequencyOfStep(613), 0, 900, 700, 0x011},
    {"one-shot reaching its end", 0, FrequencyOfStep(999), 0x3000, 0x3400, 0x3000},
    {"one-shot backwards reaching its start", kBackwards, FrequencyOfStep(512), 0x3000, 0x3400, 0x33F0},
    {"short forward loop", kLoop, FrequencyOfStep(1700), 0x4000, 0x4021, 0x4000, 0x005},
    // Where 16 steps are shorter than a forward loop, a run goes round it: at most one pass a round.
    {"loop entered from before its start", kLoop, FrequencyOfStep(700), 0x2000, 0x2100, 0x1F80, 0x0AB},
    {"loop a little longer than 16 steps: a pass in every round", kLoop, FrequencyOfStep(990), 0x4000, 0x401F,
     0x4000, 0x010},
    {"loop exactly 16 steps long", kLoop, FrequencyOfStep(992), 0x4000, 0x401F, 0x4000},
    {"bidirectional loop", kLoop | kBidirectional, FrequencyOfStep(1234), 0x5000, 0x5300, 0x5000},
    {"bidirectional loop starting backwards", kLoop | kBidirectional | kBackwards, FrequencyOfStep(2100), 0x5000,
     0x5800, 0x57F0},
    {"full left", kLoop, FrequencyOfStep(800), 0x1000, 0x1800, 0x1000, 0, 0xFFF0, 0},
    {"full right, loudest", kLoop, FrequencyOfStep(800), 0x1000, 0x1800, 0x1000, 0, 0xFFF0, 15},
    // Without a ramp the gain is split between the sample and the pan's factor by its exponent.
    {"gain exponent 7: the largest factor", kLoop, FrequencyOfStep(800), 0x1000, 0x1800, 0x1000, 0, 0x7FF0, 0},
    {"gain exponent 8", kLoop, FrequencyOfStep(800), 0x1000, 0x1800, 0x1000, 0, 0x8000, 15},
    {"gain exponent 0", kLoop, FrequencyOfStep(800), 0x1000, 0x1800, 0x1000, 0, 0x0010, 7},
    {"ramp up every frame", kLoop, FrequencyOfStep(512), 0x1000, 0x1800, 0x1000, 0, 0x1000, 7, 0x05, 0x10, 0xF0, 0},
    {"ramp down every 8 frames", kLoop, FrequencyOfStep(900), 0x1000, 0x1800, 0x1000, 0, 0xF000, 9, 0x40 | 0x21,
     0x20, 0xF8, kBackwards},
    {"ramp every 64 frames, looping", kLoop, FrequencyOfStep(640), 0x1000, 0x1800, 0x1000, 0, 0x8000, 12, 0x80 | 0x3F,
     0x40, 0xC0, kLoop},
    {"bidirectional ramp every 512 frames", kLoop, FrequencyOfStep(300), 0x1000, 0x1800, 0x1000, 0, 0x8000, 2,
     0xC0 | 0x3F, 0x60, 0x90, kLoop | kBidirectional},
    {"ramp on a voice that stands", kStop, FrequencyOfStep(512), 0x1000, 0x1800, 0x1400, 0x100, 0x3000, 5, 0x07, 0x10,
     0xE0, 0},
    {"ramp through volume 0", kLoop, FrequencyOfStep(512), 0x1000, 0x1800, 0x1000, 0, 0x0400, 6, 0x3F, 0x00, 0xF0,
     kBackwards},
    {"bytes rewritten between batches", kLoop, FrequencyOfStep(1100), 0x6000, 0x6100, 0x6000, 0x77, 0xF000, 4, 0, 0,
     0, kStopped | kStop, true},
};

struct Voice {
  Dram dram;
  GusVoice voice;
};

void Fill(Dram& dram, uint32_t seed) {
  // Every byte differs from its neighbours, so a lane reading one byte off shows in the sums.
  uint32_t state = seed;
  for (uint32_t address = 0; address < Dram::kSize; ++address) {
    state = state * 1664525u + 1013904223u;
    dram.Write(address, static_cast<uint8_t>(state >> 24));
  }
}

void Program(GusVoice& voice, const VoiceSetup& s) {
  voice.Write(kVoiceControl, kStopped | kStop);
  voice.Write(kStartHigh, static_cast<uint16_t>(s.start >> 7));
  voice.Write(kStartLow, static_cast<uint16_t>((s.start & 0x7F) << 9));
  voice.Write(kEndHigh, static_cast<uint16_t>(s.end >> 7));
  voice.Write(kEndLow, static_cast<uint16_t>((s.end & 0x7F) << 9));
  voice.Write(kPositionHigh, static_cast<uint16_t>(s.position >> 7));
  voice.Write(kPositionLow, static_cast<uint16_t>((s.position & 0x7F) << 9 | s.positionFraction));
  voice.Write(kFrequency, s.frequency);
  voice.Write(kVolume, s.volume);
  voice.Write(kPan, s.pan);
  voice.Write(kRampRate, s.rampRate);
  voice.Write(kRampStart, s.rampStart);
  voice.Write(kRampEnd, s.rampEnd);
  voice.Write(kRampControl, s.rampControl);
  voice.Write(kVoiceControl, s.control);
}

std::array<uint16_t, 14> Registers(const GusVoice& voice) {
  std::array<uint16_t, 14> registers{};
  for (uint8_t index = 0; index < registers.size(); ++index) registers[index] = voice.Read(index);
  return registers;
}

TEST(GusVectorMix, EveryPathGivesTheScalarSums) {
  // Batch lengths that leave tails of every size for the scalar loop.
  constexpr size_t kBatches[] = {512, 37, 16, 1, 255, 100, 8, 512, 333, 15, 17, 400};
  for (const MixPath path : {MixPath::kAvx2, MixPath::kAvx512}) {
    if (!Supports(path)) continue;
    for (const VoiceSetup& setup : kSetups) {
      SCOPED_TRACE(std::string(setup.what) + (path == MixPath::kAvx512 ? ", AVX-512" : ", AVX2"));
      auto reference = std::make_unique<Voice>();
      auto vector = std::make_unique<Voice>();
      Fill(reference->dram, 7);
      Fill(vector->dram, 7);
      Program(reference->voice, setup);
      Program(vector->voice, setup);
      uint8_t written = 0;
      for (const size_t count : kBatches) {
        std::vector<int64_t> left[2] = {std::vector<int64_t>(count, 5), std::vector<int64_t>(count, 5)};
        std::vector<int64_t> right[2] = {std::vector<int64_t>(count, -3), std::vector<int64_t>(count, -3)};
        MixSums constant[2];
        reference->voice.Mix(reference->dram, {left[0].data(), right[0].data()}, count, constant[0], MixPath::kScalar);
        vector->voice.Mix(vector->dram, {left[1].data(), right[1].data()}, count, constant[1], path);
        ASSERT_EQ(left[0], left[1]) << "batch of " << count;
        ASSERT_EQ(right[0], right[1]) << "batch of " << count;
        ASSERT_EQ(constant[0].left, constant[1].left);
        ASSERT_EQ(constant[0].right, constant[1].right);
        ASSERT_EQ(Registers(reference->voice), Registers(vector->voice)) << "batch of " << count;
        if (setup.writeBetweenBatches) {
          written = static_cast<uint8_t>(written + 77);
          for (uint32_t address = setup.start; address <= setup.end; address += 3) {
            reference->dram.Write(address, static_cast<uint8_t>(written + address));
            vector->dram.Write(address, static_cast<uint8_t>(written + address));
          }
        }
      }
    }
  }
}

// The bytes past the top of memory that a vector load reaches repeat the bottom, whichever way they
// were written.
TEST(GusVectorMix, MemoryWindowWrapsAtTheTop) {
  auto dram = std::make_unique<Dram>();
  dram->Write(Dram::kSize + 3, 0x5A);  // address 3 by its alias
  dram->Write(0, 0xA5);
  const uint8_t* window = dram->Window(kTop);
  EXPECT_EQ(window[1], 0xA5);
  EXPECT_EQ(window[4], 0x5A);
  EXPECT_EQ(dram->Read(3), 0x5A);
}

}  // namespace
}  // namespace virdanix::machine::gus
