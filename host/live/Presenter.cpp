#include "host/live/Presenter.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "host/live/Cadence.h"
#include "host/live/KeyMap.h"
#include "machine/Time.h"
#include "machine/Vga.h"

namespace virdanix::host::live {
namespace {

// Where SDL does not know the display's rate.
constexpr int kAssumedHz = 60;
// A frame goes up this long before the refresh it is meant for, so that it is there by the blank.
constexpr uint64_t kLeadDots = machine::kDotHz * 2 / 1000;

}  // namespace

Presenter::Presenter(Window& window, LiveHost& host, std::ostream& err, bool verbose)
    : window_(window), host_(host), err_(err), verbose_(verbose), wakeEvent_(SDL_RegisterEvents(1)) {
  // With vsync the refreshes wake the window's thread; a wake-up for each frame as well would only
  // cost time.
  if (!window_.Vsync()) host_.OnFrameCompleted([this] { Wake(); });
}

Presenter::~Presenter() { host_.OnFrameCompleted(nullptr); }

void Presenter::Wake() const {
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
}

void Presenter::Run(const std::atomic<bool>& ended) {
  if (window_.Vsync()) {
    RunAtRefreshes(ended);
  } else {
    RunEachFrame(ended);
  }
}

void Presenter::RunEachFrame(const std::atomic<bool>& ended) {
  SayHowFramesAreShown();
  while (!ended.load()) {
    SDL_Event event;
    if (SDL_WaitEvent(&event) != 0) HandleEvent(event);
    while (SDL_PollEvent(&event) != 0) HandleEvent(event);
    if (host_.TakeNewestFrame(frame_)) Show();
  }
}

// The refreshes are planned from the wall clock at the display's rate; a new frame goes up just
// before each refresh by which a frame newer than the one shown has completed, so drops and repeats
// fall where the cadence puts them, not where the machine's timing jitters.
void Presenter::RunAtRefreshes(const std::atomic<bool>& ended) {
  uint64_t phase = 0;
  uint64_t refresh = 0;
  double hz = kAssumedHz;
  uint64_t period = 0;
  while (!ended.load()) {
    if (std::exchange(displayChanged_, false)) {
      displayHz_ = window_.DisplayHz();
      if (!std::exchange(saidHow_, true) || std::exchange(sayFullscreen_, false)) SayHowFramesAreShown();
      hz = displayHz_ > 0 ? displayHz_ : kAssumedHz;
      period = RefreshDots(1, hz, 0);
      phase = host_.WallDots() + period;
      refresh = 0;
    }
    const uint64_t due = RefreshDots(refresh, hz, phase);
    SDL_Event event;
    for (uint64_t now = host_.WallDots(); now + kLeadDots < due && !ended.load(); now = host_.WallDots()) {
      const auto milliseconds = static_cast<int>((due - kLeadDots - now) * 1000 / machine::kDotHz);
      if (SDL_WaitEventTimeout(&event, std::max(1, milliseconds)) != 0) HandleEvent(event);
    }
    while (SDL_PollEvent(&event) != 0) HandleEvent(event);
    ++refresh;
    if (machine::Vga::RetracesBy(due) > frame_.number && host_.TakeNewestFrame(frame_)) {
      Show();
      // A present that came back well after the refresh planned for it waited for a blank that is
      // elsewhere: the plan follows the display's own blank from here.
      const uint64_t after = host_.WallDots();
      if (after > due + period / 2) {
        phase = after + period;
        refresh = 0;
      }
    }
  }
}

void Presenter::Show() {
  if (window_.PanelOpen() && frame_.snapshot) {
    inspect::LayOut(*frame_.snapshot, panelLayout_);
    window_.SetPanel(panelLayout_);
  }
  if (frame_.text) {
    window_.ShowRgb(frame_.pixels);
  } else {
    window_.ShowIndexed(frame_.pixels, frame_.dac);
  }
}

void Presenter::TogglePanel() {
  window_.SetPanelOpen(!window_.PanelOpen());
  host_.HandOverEveryFrame(window_.PanelOpen());
  if (frame_.number != 0) Show();
}

void Presenter::ShowNewest() {
  if (host_.TakeNewestFrame(frame_)) Show();
}

void Presenter::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      HandleKey(event.key);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          quitFollowsClose_ = true;
          host_.PostQuit();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
          window_.Redraw();
          break;
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          displayChanged_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_AUDIODEVICEREMOVED:
      if (event.adevice.iscapture == 0 && soundDeviceRemoved_) soundDeviceRemoved_(event.adevice.which);
      break;
    case SDL_QUIT:
      // Closing the last window also sends this; one close is one request.
      if (!std::exchange(quitFollowsClose_, false)) host_.PostQuit();
      break;
    default:
      break;
  }
}

void Presenter::HandleKey(const SDL_KeyboardEvent& key) {
  const bool down = key.type == SDL_KEYDOWN;
  const bool altEnter = key.keysym.sym == SDLK_RETURN && (key.keysym.mod & KMOD_ALT) != 0;
  if (key.keysym.sym == SDLK_F11 || altEnter) {
    if (!down || key.repeat != 0) return;
    if (window_.ToggleFullscreen()) {
      displayChanged_ = true;
      sayFullscreen_ = !window_.FullscreenMode().empty() && !std::exchange(fullscreenSaid_, true);
    } else if (!std::exchange(fullscreenFailureSaid_, true)) {
      err_ << "virdanix: cannot switch to fullscreen: " << SDL_GetError() << "\n";
    }
    return;
  }
  if (IsScreenshotKey(key)) {
    if (down && key.repeat == 0 && screenshots_ != nullptr) screenshots_->Take(frame_, window_.PanelOpen());
    return;
  }
  if (key.keysym.sym == SDLK_TAB) {
    if (down && key.repeat == 0) TogglePanel();
    return;
  }
  if (const auto pcKey = PcKeyOf(key.keysym.sym, key.keysym.scancode)) host_.PostKey(*pcKey, down);
}

void Presenter::HoldLastFrame(uint32_t milliseconds) {
  const uint64_t deadline = SDL_GetTicks64() + milliseconds;
  SDL_Event event;
  for (uint64_t now = SDL_GetTicks64(); now < deadline; now = SDL_GetTicks64()) {
    if (SDL_WaitEventTimeout(&event, static_cast<int>(deadline - now)) == 0) continue;
    if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      return;
    }
    if (event.type == SDL_WINDOWEVENT) window_.Redraw();
  }
}

void Presenter::SayHowFramesAreShown() {
  if (!verbose_) return;
  err_ << "virdanix: renderer " << window_.RendererName();
  if (!window_.SoftwareInsteadBecause().empty()) err_ << " (" << window_.SoftwareInsteadBecause() << ")";
  err_ << ", ";
  if (!window_.Vsync()) {
    err_ << "each frame shown as it completes, without waiting for the display's blank";
  } else if (displayHz_ > 0) {
    err_ << "frames shown at the display's blank, " << displayHz_ << " Hz, the newest at each refresh";
  } else {
    err_ << "frames shown at the display's blank, its rate unknown and taken as " << kAssumedHz << " Hz";
  }
  if (!window_.FullscreenMode().empty()) err_ << "; fullscreen in " << window_.FullscreenMode();
  err_ << "\n";
}

}  // namespace virdanix::host::live
