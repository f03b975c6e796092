// How fast the card mixes: 60 emulated seconds at 20 active voices (30870 frames a second), 8 of them
// looping with volume ramps running and 12 idle, rendered in the batches the timeline uses between two
// 1000 Hz interrupts. The baseline is the same run with every voice stopped, so the ratio shows what the
// playing voices cost over the mixer's fixed work. Prints multiples of real time, timed by the thread's
// CPU time (the machine may be shared: this is the speed on one core), best of 5 runs each.
#include <algorithm>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "machine/GusCard.h"

namespace {

using virdanix::machine::GusCard;
using virdanix::machine::StereoSample;

constexpr uint16_t kBase = 0x220;
constexpr double kSeconds = 60.0;
constexpr size_t kBatch = 31;  // frames between two interrupts at 30870 Hz and 1000.15 Hz

void Write8(GusCard& card, uint8_t index, uint8_t value) {
  card.Out8(kBase + 0x103, index);
  card.Out8(kBase + 0x105, value);
}
void Write16(GusCard& card, uint8_t index, uint16_t value) {
  card.Out8(kBase + 0x103, index);
  card.Out16(kBase + 0x104, value);
}
void Address(GusCard& card, uint8_t highIndex, uint32_t address) {
  Write16(card, highIndex, static_cast<uint16_t>(address >> 7));
  Write16(card, static_cast<uint8_t>(highIndex + 1), static_cast<uint16_t>((address & 0x7F) << 9));
}

// The card as the intro leaves it: 20 voices, all stopped at the silence volume, samples uploaded.
void SetUp(GusCard& card, bool playing) {
  Write8(card, 0x4C, 0x00);
  Write8(card, 0x4C, 0x01);
  Write8(card, 0x0E, 0xD3);
  for (uint8_t voice = 0; voice < 32; ++voice) {
    card.Out8(kBase + 0x102, voice);
    Write8(card, 0x00, 0x03);
    Write8(card, 0x0D, 0x03);
    Write8(card, 0x06, 0x3F);
    Write16(card, 0x09, 0x4E20);
  }
  Write8(card, 0x4C, 0x07);
  card.Out8(kBase, 0x01);
  for (uint32_t address = 0; address < 65536; ++address) {
    Write16(card, 0x43, static_cast<uint16_t>(address));
    Write8(card, 0x44, 0);
    card.Out8(kBase + 0x107, static_cast<uint8_t>((address * 2654435761u) >> 24));
  }
  if (!playing) return;
  for (uint8_t voice = 0; voice < 8; ++voice) {
    const uint32_t start = voice * 8000u;
    card.Out8(kBase + 0x102, voice);
    Address(card, 0x02, start + 100);
    Address(card, 0x04, start + 2000 + voice * 500u);
    Address(card, 0x0A, start);
    Write16(card, 0x01, static_cast<uint16_t>(276 + voice * 111));
    Write8(card, 0x0C, static_cast<uint8_t>(voice * 2));
    Write8(card, 0x06, static_cast<uint8_t>(0x01 + voice));  // a step every frame
    Write8(card, 0x07, 0x4E);
    Write8(card, 0x08, 0xDF);
    Write8(card, 0x0D, 0x18);  // looping both ways: the ramps run for the whole minute
    Write8(card, 0x00, 0x08);
  }
}

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds of CPU time for the emulated minute.
double Run(bool playing, int64_t& checksum) {
  GusCard card;
  SetUp(card, playing);
  const auto frames = static_cast<size_t>(kSeconds * card.OutputRate());
  std::vector<StereoSample> out(kBatch);
  const double begin = CpuSeconds();
  for (size_t done = 0; done < frames; done += kBatch) {
    const size_t count = std::min(kBatch, frames - done);
    card.RenderSamples(out.data(), count);
    checksum += out[0].left + out[count - 1].right;
  }
  return CpuSeconds() - begin;
}

double Best(bool playing, int64_t& checksum) {
  double best = 1e9;
  for (int i = 0; i < 5; ++i) best = std::min(best, Run(playing, checksum));
  return best;
}

}  // namespace

int main() {
  int64_t checksum = 0;
  const double baseline = Best(false, checksum);
  const double playing = Best(true, checksum);
  std::printf("baseline, every voice stopped: %8.0fx real time\n", kSeconds / baseline);
  std::printf("8 looping voices with ramps:   %8.0fx real time (target 1500x)\n", kSeconds / playing);
  std::printf("cost of the playing voices:    %8.2fx the baseline's time\n", playing / baseline);
  std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
  return 0;
}
