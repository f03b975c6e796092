#pragma once
// The PIT and the sound card on one exact clock: IRQ0 falls between the card's output frames at its
// exact place, so a handler's card writes take effect from the first frame that starts at or after
// the interrupt. Same port traffic, same samples, bit for bit.
#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/Time.h"

namespace virdanix::machine {

class Pc;

struct StereoFrame {
  int16_t left = 0;
  int16_t right = 0;
};

// Where the card's output frames go: a WAV file, a resampler, or nowhere.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void PutFrames(const StereoFrame* frames, size_t count) = 0;
};

class Timeline {
 public:
  explicit Timeline(Pc& pc);

  Ticks Now() const { return now_; }

  // Runs the machine's clocked devices up to `until`: every IRQ0 due at or before it is raised in
  // order (Pc::RaiseIrq(0)), and every card frame that starts before it is rendered to the sink.
  // Holds the CPU lock while it runs.
  void AdvanceTo(Ticks until);

  // Runs until `count` more card frames have been rendered, and on to just before the frame after
  // them: what a consumer of frames (the sound device) asks for. Holds the CPU lock while it runs.
  void AdvanceFrames(size_t count);

  // When the next IRQ0 is due.
  Ticks NextIrq0() const;

  // When the next card frame starts (the sink is fed one frame per call of this length).
  Ticks NextFrameStart() const { return nextFrame_; }

  // The sink is called with the CPU lock held, on the thread that advances the timeline.
  void SetSink(FrameSink* sink) { sink_ = sink; }

 private:
  static constexpr size_t kBatch = 512;
  void Run(Ticks until, size_t frameBudget);

  Pc& pc_;
  Ticks now_ = 0;
  Ticks nextFrame_ = 0;
  FrameSink* sink_ = nullptr;
  std::array<StereoFrame, kBatch> frames_{};
};

}  // namespace virdanix::machine
