#pragma once
// The PIT and the sound card on one exact clock: IRQ0 falls between the card's output samples at its
// exact place, so a handler's card writes take effect from the first sample that starts at or after
// the interrupt. Same port traffic, same samples, bit for bit.
#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/Time.h"

namespace virdanix::machine {

class Pc;

struct StereoSample {
  int16_t left = 0;
  int16_t right = 0;
};

// Where the card's output samples go: a WAV file, a resampler, or nowhere.
class SampleSink {
 public:
  virtual ~SampleSink() = default;
  virtual void PutSamples(const StereoSample* samples, size_t count) = 0;
};

// The card's state changes only through its ports, so its samples are mixed lazily: samples fall due as
// time passes and are rendered, in long runs, when a port of the card is next touched or when output
// is taken (RenderDue, SetSink, AdvanceSamples). The samples are the same as if each sample were mixed
// at its own time.
class Timeline {
 public:
  explicit Timeline(Pc& pc);

  Ticks Now() const { return now_; }

  // Runs the machine's clocked devices up to `until`: every IRQ0 due at or before it is raised in
  // order (Pc::RaiseIrq(0)), and every card sample that starts before it falls due. Holds the CPU lock
  // while it runs.
  void AdvanceTo(Ticks until);

  // Runs until `count` more card samples have reached the sink, and on to just before the sample after
  // them: what a consumer of samples (the sound device) asks for. Samples already due go out first.
  // Holds the CPU lock while it runs.
  void AdvanceSamples(size_t count);

  // Renders the samples due so far and hands them to the sink. The card calls it before every port
  // access; a host calls it where it needs the output up to now. Call it with the CPU lock held.
  void RenderDue() {
    if (due_ > nextSample_) RenderOwed();
  }

  // When the next IRQ0 is due.
  Ticks NextIrq0() const;

  // When the first sample not rendered yet starts.
  Ticks NextSampleStart() const { return nextSample_; }

  // The sink is called with the CPU lock held, on the thread that renders. The samples due so far go
  // to the sink that was set when they fell due.
  void SetSink(SampleSink* sink) {
    RenderDue();
    sink_ = sink;
  }

 private:
  static constexpr size_t kBatch = 1024;
  void Run(Ticks until, size_t sampleBudget);
  void RenderOwed();

  Pc& pc_;
  Ticks now_ = 0;
  Ticks nextSample_ = 0;
  Ticks due_ = 0;  // the samples that start before it are owed
  uint64_t samplesRendered_ = 0;
  SampleSink* sink_ = nullptr;
  std::array<StereoSample, kBatch> samples_{};
};

}  // namespace virdanix::machine
