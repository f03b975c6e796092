#include "host/LiveRun.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <optional>
#include <ostream>

#include "host/CardTrace.h"
#include "host/LiveAudio.h"
#include "host/LiveHost.h"
#include "host/TerminalScreen.h"
#include "host/Window.h"
#include "machine/Pc.h"
#include "machine/Vga.h"
#include "shell/Program.h"

namespace virdanix::host {
namespace {

// Ctrl+C in the terminal: the handler only raises the flag; the next wait takes the way out.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int) { interrupted.store(true); }

// How long the end screen stays in the window before it closes.
constexpr uint32_t kEndScreenMilliseconds = 1000;

class SdlVideo {
 public:
  SdlVideo() {
    // Ctrl+C is ours to handle (as Escape), not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    ok_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  ~SdlVideo() {
    if (ok_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

}  // namespace

int RunLive(const Options& options, const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err) {
  SdlVideo video;
  const auto noWindow = [&](const std::string& why) {
    err << "virdanix: no window can be opened (" << why
        << "); without a display, record a run instead: virdanix --record DIR --keys \"N @2000 Esc\"\n";
    return kExitNoDisplay;
  };
  if (!video.ok()) return noWindow(SDL_GetError());
  // Without a display SDL falls back to drivers that draw nowhere; they count only when asked for.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    return noWindow("no display found");
  }

  std::optional<Size> size;
  if (options.window) size = Size{options.window->width, options.window->height};
  std::optional<Window> window;
  try {
    window.emplace(size);
  } catch (const NoWindowError& e) {
    return noWindow(e.what());
  }

  LiveHost host(*window, interrupted);
  Screenshots screenshots(options.shotsDir.value_or("."), err);
  host.SetScreenshots(&screenshots);
  machine::Pc pc(host, dataDir);
  host.Attach(pc);
  std::optional<CardTrace> cardTrace;
  try {
    if (options.cardTrace) cardTrace.emplace(pc, *options.cardTrace);
  } catch (const std::runtime_error& e) {
    err << "virdanix: " << e.what() << "\n";
    return kExitFailed;
  }

  interrupted.store(false);
  const auto previousHandler = std::signal(SIGINT, OnInterrupt);
  LiveAudio audio(pc);
  audio.Start();
  int code = 0;
  try {
    shell::RunProgram(pc);
  } catch (const machine::ProgramExit& exit) {
    code = exit.code;
  } catch (const RunEndedByUser&) {
  }
  audio.Stop();
  std::signal(SIGINT, previousHandler);

  host.PresentNow();
  if (!host.QuitRequested()) host.HoldLastFrame(kEndScreenMilliseconds);
  window.reset();

  const machine::Vga& vga = pc.vga();
  out << TerminalText(vga.TextCells().first<machine::Vga::kTextScreenBytes>(), vga.CursorRow(), vga.CursorColumn());
  out.flush();
  if (cardTrace) {
    try {
      cardTrace->Finish();
    } catch (const std::runtime_error& e) {
      err << "virdanix: " << e.what() << "\n";
      return kExitFailed;
    }
  }
  return code;
}

}  // namespace virdanix::host
