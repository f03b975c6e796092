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

namespace virdanix::host::inspect {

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
  // The counts at the last second's snapshots, for the interrupts a second. A live window may skip a
  // retrace, so each is kept with its frame number.
  static constexpr size_t kSecond = 70;
  struct Counts {
    uint64_t frame = 0;
    uint64_t irq0 = 0;
    uint32_t biosTicks = 0;
  };
  std::array<Counts, kSecond> counts_{};
  uint64_t taken_ = 0;
};

}  // namespace virdanix::host::inspect
