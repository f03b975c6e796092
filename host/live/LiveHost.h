#pragma once
// The machine's host in a live show. The machine runs on a thread of its own: its video clock follows
// the wall clock, its waits sleep until the next retrace edge or until the window's thread hands over
// a key or a request to end, and each retrace completes a frame for the window to show when the
// display is ready. Showing a frame never holds up the machine.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "host/inspect/Inspector.h"

#include "host/keys/KeyPacing.h"
#include "host/keys/Keys.h"
#include "host/clock/PacedVideoClock.h"
#include "host/scaling/ScreenChange.h"
#include "machine/Host.h"

namespace virdanix::machine {
class Pc;
}

namespace virdanix::host::live {

// Thrown out of WaitForEvent when the user ends a run at a point where the program does not look at
// Escape (its dialogue, its start-up): the run ends there as if the program had ended.
struct RunEndedByUser {};

// The screen as it stood at a retrace: 720x400 RGB in text mode, else 320x400 palette indices.
struct RetraceScreen {
  uint64_t number = 0;  // the retrace it completed at; 0 for none yet
  bool text = false;
  std::vector<uint8_t> pixels;
  std::array<uint8_t, 768> dac{};
  std::optional<inspect::Snapshot> snapshot;  // what the inspector saw at that retrace, when one looks
};

class LiveHost : public machine::Host {
 public:
  // `quitSignal` is set from outside (a terminal's Ctrl+C) and read at every wait.
  explicit LiveHost(const std::atomic<bool>& quitSignal);

  // The machine this host runs; it must exist before the first wait.
  void Attach(machine::Pc& pc) { pc_ = &pc; }

  // --- The machine's thread.
  uint64_t VideoDotsNow() override;
  void WaitForEvent() override;
  // Completes a frame from the screen as it stands now (the end screen after the program has ended).
  void CompleteFrameNow();

  // --- Any thread.
  // A key from the window, delivered at the machine's next wait.
  void PostKey(keys::PcKey key, bool down);
  // The user asked the run to end (closed the window).
  void PostQuit();
  // True once the user asked the run to end (closed the window, Ctrl+C).
  bool QuitRequested() const { return quitRequests_.load() > 0; }
  // The video clock as the wall clock gives it now.
  uint64_t WallDots() const;
  // Swaps the newest completed frame into `frame` if it is newer than the one `frame` holds.
  bool TakeNewestFrame(RetraceScreen& frame);
  // Called on the machine's thread each time a frame completes; set before the machine runs.
  void OnFrameCompleted(std::function<void()> listener) { onFrame_ = std::move(listener); }
  // Takes the inspector's snapshot into each frame it completes; set before the machine runs.
  void SetInspector(inspect::Inspector* inspector) { inspector_ = inspector; }
  // Every frame is handed over, also one that looks as the last did: the inspector's panel shows the
  // machine, which moves while the screen stands still.
  void HandOverEveryFrame(bool every) { everyFrame_.store(every); }

 private:
  struct KeyChange {
    keys::PcKey key;
    bool down = false;
  };
  void CompleteFrame(uint64_t number, bool always);
  void TakePosted();
  void Deliver(keys::PcKey key, bool down);
  void Give(const KeyChange& change);
  void RequestQuit();

  const std::atomic<bool>& quitSignal_;
  machine::Pc* pc_ = nullptr;
  const uint64_t startCounter_;
  const uint64_t counterHz_;
  clock::PacedVideoClock clock_;
  std::atomic<unsigned> quitRequests_{0};
  bool quitSignalSeen_ = false;
  std::function<void()> onFrame_;
  inspect::Inspector* inspector_ = nullptr;
  std::atomic<bool> everyFrame_{false};

  // What the window's thread hands over, and the wake-up of a sleeping wait.
  std::mutex postedLock_;
  std::condition_variable posted_;
  std::vector<KeyChange> postedKeys_;
  unsigned postedQuits_ = 0;

  // The frame being made, and the newest completed, which the window's thread takes.
  scaling::ScreenChange changes_;
  RetraceScreen making_;
  uint64_t lastCompleted_ = 0;
  std::mutex newestLock_;
  RetraceScreen newest_;

  // Keys held back reach the PC at the first wait after a wait that reached the start of a retrace:
  // the program looks at its key table after each retrace it waits for.
  keys::KeyPacing<KeyChange> keyPacing_;
  bool retraceReached_ = false;
};

}  // namespace virdanix::host::live
