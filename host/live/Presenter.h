#pragma once
// The window's side of a live show, on the main thread while the machine runs on its own: it hands
// the user's keys and requests to end to the host, and shows the frames the host completes. With
// vsync, a new frame goes up at the display's refreshes the cadence picks, the newest completed by
// then; without, each frame as it completes.
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <utility>

#include "host/live/LiveHost.h"
#include "host/live/Screenshots.h"
#include "host/live/Window.h"

namespace virdanix::host::live {

class Presenter {
 public:
  // Says on `err` what it could not do (fullscreen) and, when `verbose`, how it shows the frames.
  Presenter(Window& window, LiveHost& host, std::ostream& err, bool verbose);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Runs until `ended` is set; Wake(), from any thread, has it look at once.
  void Run(const std::atomic<bool>& ended);
  void Wake() const;

  // What to call when a sound device goes away (SDL_AUDIODEVICEREMOVED), with its id.
  void OnSoundDeviceRemoved(std::function<void(uint32_t)> removed) { soundDeviceRemoved_ = std::move(removed); }

  // Where F12 and PrintScreen save the frame shown; without it these keys do nothing.
  void SetScreenshots(Screenshots* screenshots) { screenshots_ = screenshots; }

  // Tab: the inspector's panel beside the picture, or not.
  void TogglePanel();

  // Shows the newest completed frame at once (the end screen).
  void ShowNewest();
  // Keeps the last frame up for a moment, or until a key or a close.
  void HoldLastFrame(uint32_t milliseconds);

 private:
  void RunEachFrame(const std::atomic<bool>& ended);
  void RunAtRefreshes(const std::atomic<bool>& ended);
  void HandleEvent(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void Show();
  void SayHowFramesAreShown();

  Window& window_;
  LiveHost& host_;
  Screenshots* screenshots_ = nullptr;
  std::function<void(uint32_t)> soundDeviceRemoved_;
  std::ostream& err_;
  const bool verbose_;
  const uint32_t wakeEvent_;
  RetraceScreen frame_;
  inspect::PanelLayout panelLayout_;
  int displayHz_ = 0;
  bool displayChanged_ = true;
  bool quitFollowsClose_ = false;
  bool fullscreenFailureSaid_ = false;
  // -v says how frames are shown at the start, and again for the first switch to fullscreen.
  bool saidHow_ = false;
  bool fullscreenSaid_ = false;
  bool sayFullscreen_ = false;
};

}  // namespace virdanix::host::live
