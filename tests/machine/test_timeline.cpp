// The one clock: IRQ0s and card samples in time order, and a handler's card writes landing on the sample
// where its interrupt falls.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "machine/GusCard.h"
#include "machine/Pc.h"
#include "machine/Pit.h"
#include "machine/Timeline.h"
#include "test_gus_ports.h"

namespace virdanix::machine {
namespace {

class StillHost : public Host {
 public:
  uint64_t VideoDotsNow() override { return 0; }
  void WaitForEvent() override {}
};

struct Collect : SampleSink {
  std::vector<StereoSample> samples;
  size_t calls = 0;
  void PutSamples(const StereoSample* f, size_t count) override {
    samples.insert(samples.end(), f, f + count);
    ++calls;
  }
};

class TimelineTest : public ::testing::Test {
 protected:
  TimelineTest() { pc.timeline().SetSink(&sink); }

  void ProgramPit(uint16_t divisor) {
    pc.Out8(0x43, 0x36);
    pc.Out8(0x40, static_cast<uint8_t>(divisor));
    pc.Out8(0x40, static_cast<uint8_t>(divisor >> 8));
  }
  // Our own timer handler: counts, runs `work` with the count, acknowledges.
  void InstallTimer(std::function<void(uint64_t)> work) {
    pc.DosSetVector(8, pc.InstallCode([this, work] {
      ++irqs;
      irqTimes.push_back(pc.timeline().Now());
      if (work) work(irqs);
      pc.Out8(0x20, 0x20);
    }));
  }

  StillHost host;
  Pc pc{host, std::filesystem::temp_directory_path()};
  GusCard& card = pc.gus();
  testing::GusPorts ports{card};
  Collect sink;
  uint64_t irqs = 0;
  std::vector<Ticks> irqTimes;
};

TEST_F(TimelineTest, Irq0ArrivesAtThePitsRateOverEmulatedTime) {
  struct Case {
    uint16_t divisor;
    double perSecond;
  };
  for (const Case c : {Case{1193, 1000.15}, Case{0, 18.2}}) {
    StillHost h;
    Pc machine(h, std::filesystem::temp_directory_path());
    uint64_t count = 0;
    machine.DosSetVector(8, machine.InstallCode([&] {
      ++count;
      machine.Out8(0x20, 0x20);
    }));
    machine.Out8(0x43, 0x36);
    machine.Out8(0x40, static_cast<uint8_t>(c.divisor));
    machine.Out8(0x40, static_cast<uint8_t>(c.divisor >> 8));
    machine.timeline().AdvanceTo(kTicksPerSecond);  // past the slow interrupt already counting
    const uint64_t before = count;
    machine.timeline().AdvanceTo(61 * kTicksPerSecond);
    EXPECT_NEAR(static_cast<double>(count - before) / 60.0, c.perSecond, 0.02) << c.divisor;
  }
}

TEST_F(TimelineTest, InterruptsComeInOrderAtTheirExactTimes) {
  InstallTimer(nullptr);
  ProgramPit(1193);
  pc.timeline().AdvanceTo(kTicksPerSecond / 10);
  ASSERT_GE(irqTimes.size(), 40u);
  EXPECT_EQ(irqTimes[0], 65536 * kTicksPerPitClock);
  for (size_t i = 1; i < irqTimes.size(); ++i) {
    EXPECT_EQ(irqTimes[i] - irqTimes[i - 1], 1193 * kTicksPerPitClock) << i;
  }
  EXPECT_EQ(pc.timeline().Now(), kTicksPerSecond / 10);
  EXPECT_EQ(pc.pit().FastIrqCount(), irqTimes.size());
}

TEST_F(TimelineTest, SamplesStartingBeforeTheTargetAreRenderedOnce) {
  ports.PowerUp();  // 20 voices
  const Ticks sample = card.SampleTicks();
  for (const Ticks until : {Ticks{1}, sample, sample + 1, 1000 * sample - 1, 123457 * sample / 7}) {
    pc.timeline().AdvanceTo(until);
    pc.timeline().RenderDue();
    EXPECT_EQ(sink.samples.size(), (until + sample - 1) / sample) << until;
    EXPECT_GE(pc.timeline().NextSampleStart(), until);
  }
  // AdvanceTo never goes back.
  const size_t rendered = sink.samples.size();
  pc.timeline().AdvanceTo(5);
  pc.timeline().RenderDue();
  EXPECT_EQ(sink.samples.size(), rendered);
}

TEST_F(TimelineTest, AdvanceSamplesRendersExactlyThatManyAndStopsBeforeTheNext) {
  InstallTimer(nullptr);
  ProgramPit(1193);
  ports.PowerUp();
  for (const size_t count : {size_t{1}, size_t{31}, size_t{700}, size_t{4096}}) {
    const size_t before = sink.samples.size();
    pc.timeline().AdvanceSamples(count);
    EXPECT_EQ(sink.samples.size() - before, count);
    EXPECT_LT(pc.timeline().Now(), pc.timeline().NextSampleStart());
    EXPECT_GT(pc.timeline().NextIrq0(), pc.timeline().Now());
  }
}

// A parked voice over a byte of 100, silent until the handler of the 3rd fast interrupt gives it a
// volume: the first loud sample is the first that starts at or after that interrupt.
TEST_F(TimelineTest, HandlersWriteTakesEffectAtTheSampleWhereItsInterruptFalls) {
  ports.PowerUp();
  ports.Upload(0x40, std::vector<int8_t>(2, 100));
  ports.Voice(0);
  ports.Address(0x0A, 0x40);
  ports.Write16(0x09, 0x0000);
  InstallTimer([this](uint64_t n) {
    if (n == 3) {
      ports.Voice(0);
      ports.Write16(0x09, 0xF000);
    }
  });
  ProgramPit(1193);
  pc.timeline().AdvanceTo(kTicksPerSecond / 10);
  pc.timeline().RenderDue();
  const Ticks third = 65536 * kTicksPerPitClock + 2 * 1193 * kTicksPerPitClock;
  const size_t firstLoud = static_cast<size_t>((third + card.SampleTicks() - 1) / card.SampleTicks());
  ASSERT_GT(sink.samples.size(), firstLoud);
  EXPECT_EQ(sink.samples[firstLoud - 1].left, 0);
  EXPECT_NE(sink.samples[firstLoud].left, 0);
  EXPECT_GT(sink.calls, 1u) << "the handler's write renders the samples before it first";
}

TEST_F(TimelineTest, HandlerChangingTheVoiceCountChangesTheSampleLengthFromTheNextSample) {
  ports.PowerUp();
  InstallTimer([this](uint64_t n) {
    if (n == 1) ports.Write8(0x0E, 0xDF);  // 32 voices
  });
  ProgramPit(1193);
  const Ticks irq = 65536 * kTicksPerPitClock;
  pc.timeline().AdvanceTo(irq + 1);
  pc.timeline().RenderDue();
  const Ticks at20 = 20 * kPitHz;
  const size_t before = (irq + at20 - 1) / at20;  // samples that started before the interrupt
  EXPECT_EQ(sink.samples.size(), before);
  EXPECT_EQ(pc.timeline().NextSampleStart(), before * at20) << "the sample under way keeps its length";
  pc.timeline().AdvanceTo(before * at20 + 1);
  pc.timeline().RenderDue();
  EXPECT_EQ(pc.timeline().NextSampleStart(), before * at20 + 32 * kPitHz);
}

TEST_F(TimelineTest, SameTrafficGivesTheSameSamples) {
  const auto run = [] {
    StillHost h;
    Pc machine(h, std::filesystem::temp_directory_path());
    Collect out;
    machine.timeline().SetSink(&out);
    testing::GusPorts p(machine.gus());
    p.PowerUp();
    std::vector<int8_t> wave(2048);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = static_cast<int8_t>(i * 7 + (i >> 4));
    p.Upload(0, wave);
    for (uint8_t v = 0; v < 4; ++v) p.Play(v, v * 100u, 2000, 500, 0x08, 0xD000, static_cast<uint8_t>(v * 5));
    uint16_t frequency = 200;
    machine.DosSetVector(8, machine.InstallCode([&] {
      p.Voice(1);
      frequency = static_cast<uint16_t>(frequency * 5 % 1500 + 100);
      p.Write16(0x01, frequency);
      machine.Out8(0x20, 0x20);
    }));
    machine.Out8(0x43, 0x36);
    machine.Out8(0x40, 0xA9);
    machine.Out8(0x40, 0x04);
    machine.timeline().AdvanceTo(kTicksPerSecond / 2);
    return out.samples;
  };
  const std::vector<StereoSample> first = run();
  const std::vector<StereoSample> second = run();
  ASSERT_EQ(first.size(), second.size());
  size_t differing = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    differing += first[i].left != second[i].left || first[i].right != second[i].right;
  }
  EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace virdanix::machine
