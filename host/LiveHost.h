#pragma once
// The machine's host in a live show: the video clock follows the wall clock, waits sleep until the
// next retrace edge or host event, each retrace presents a frame, and host keys reach the keyboard.
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "host/Keys.h"
#include "host/Screenshots.h"
#include "host/Window.h"
#include "machine/Host.h"

namespace virdanix::machine {
class Pc;
}

namespace virdanix::host {

// Thrown out of WaitForEvent when the user ends a run at a point where the program does not look at
// Escape (its dialogue, its start-up): the run ends there as if the program had ended.
struct RunEndedByUser {};

class LiveHost : public machine::Host {
 public:
  // `quitSignal` is set from outside (a terminal's Ctrl+C) and read at every wait.
  LiveHost(Window& window, const std::atomic<bool>& quitSignal);

  // The machine this host runs; it must exist before the first wait.
  void Attach(machine::Pc& pc) { pc_ = &pc; }

  uint64_t VideoDotsNow() override;
  void WaitForEvent() override;

  // Shows the screen as it stands now (the end screen after the program has ended).
  void PresentNow();

  // Keeps the last frame up for a moment, or until a key or a close.
  void HoldLastFrame(uint32_t milliseconds);

  // Where F12 and PrintScreen save the screen; without it these keys do nothing.
  void SetScreenshots(Screenshots* screenshots) { screenshots_ = screenshots; }

  // True once the user asked the run to end (closed the window, Ctrl+C).
  bool QuitRequested() const { return quitRequests_ > 0; }

 private:
  uint64_t WallDots() const;
  void PumpEvents();
  void HandleKey(const SDL_KeyboardEvent& key);
  void Deliver(PcKey key, bool down);
  void RequestQuit();

  Window& window_;
  const std::atomic<bool>& quitSignal_;
  machine::Pc* pc_ = nullptr;
  Screenshots* screenshots_ = nullptr;
  const uint64_t startCounter_;
  const uint64_t counterHz_;
  uint64_t dots_ = 0;         // the video clock as the machine last saw it
  bool edgeUnseen_ = false;  // dots_ is an edge a wait has reached and no poll has read yet
  uint64_t frames_ = 0;   // the retrace last presented
  unsigned quitRequests_ = 0;
  bool quitSignalSeen_ = false;
  std::vector<uint8_t> picture_;
  // A key pressed and released within one wait would be gone before the program polls: its release,
  // and whatever follows, waits for the next wait.
  struct KeyChange {
    PcKey key;
    bool down = false;
  };
  std::vector<PcKey> pressedThisWait_;
  std::vector<KeyChange> held_;
};

}  // namespace virdanix::host
