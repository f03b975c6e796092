#pragma once
// A host in virtual time, for recorded runs and tests: nothing sleeps. Every wait moves the clock
// straight to the next thing that can happen (a retrace edge, an IRQ0 of the timeline, a scheduled
// action), runs the machine's clocked devices up to it and then runs what is due there, so the same
// program makes the same port traffic, frames and samples every run.
#include <cstdint>
#include <functional>
#include <map>

#include "machine/Host.h"
#include "machine/Time.h"

namespace virdanix::machine {

class Pc;

class VirtualTimeHost : public Host {
 public:
  // The machine whose timeline this host advances; set before the first wait.
  void Attach(Pc& pc) { pc_ = &pc; }

  Ticks Now() const { return now_; }
  uint64_t VideoDotsNow() override { return DotsFromTicks(now_); }
  void WaitForEvent() override;
  // Virtual time runs on the thread that waits.
  bool OneThread() const override { return true; }

  // Runs `action` at the first wait that reaches `when` (never before), after the timeline's IRQ0s
  // due by then; actions for the same time run in the order they were scheduled.
  void ScheduleAt(Ticks when, std::function<void()> action);

  // Called at the start of each vertical retrace with its number, 1 for the first since power-on.
  std::function<void(uint64_t frameNumber)> onRetrace;

  // Retraces begun so far.
  uint64_t Frames() const { return frames_; }

 private:
  Pc* pc_ = nullptr;
  Ticks now_ = 0;
  uint64_t frames_ = 0;
  std::multimap<Ticks, std::function<void()>> scheduled_;
};

}  // namespace virdanix::machine
