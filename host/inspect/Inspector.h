#pragma once
// Takes the inspector's snapshot at each retrace from the machine and the program running on it. It
// only reads: the machine and the program run exactly as they do without it.
#include <array>
#include <cstdint>

#include "host/inspect/Snapshot.h"
#include "shell/Program.h"

namespace virdanix::machine {
class Pc;
}

namespace virdanix::inspect {

class Inspector {
 public:
  explicit Inspector(machine::Pc& pc) : pc_(pc) {}

  // What RunProgram tells of the program; hand it over as its watch.
  shell::ProgramWatch Watch() {
    return [this](const shell::Program* program) {
      if (program == nullptr && program_ != nullptr) programEnded_ = true;
      program_ = program;
    };
  }

  // The snapshot of retrace `frame`, on the thread that runs the machine. Takes the CPU lock for
  // what the timer interrupt changes.
  const Snapshot& Take(uint64_t frame);
  const Snapshot& Last() const { return snapshot_; }

 private:
  void TakeCard();
  void TakeReplay(const music::ReplayState& replay, bool running);
  void TakeVga(uint64_t frame);
  void TakeTimer();
  void TakePhase();

  machine::Pc& pc_;
  const shell::Program* program_ = nullptr;
  bool programEnded_ = false;
  bool planarSeen_ = false;
  Snapshot snapshot_;
  // The counts of the last second's retraces, for the interrupts a second.
  static constexpr size_t kSecond = 70;
  std::array<uint64_t, kSecond> irq0Counts_{};
  std::array<uint32_t, kSecond> biosTicks_{};
  uint64_t taken_ = 0;
};

}  // namespace virdanix::inspect
