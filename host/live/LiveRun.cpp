#include "host/live/LiveRun.h"

#include <SDL.h>

#include <atomic>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

#include "content/Content.h"
#include "host/live/LiveHost.h"
#include "host/live/Presenter.h"
#include "host/live/VideoDrivers.h"
#include "host/live/Window.h"
#include "host/output/CardTrace.h"
#include "host/output/TerminalScreen.h"
#include "host/process/EchoedText.h"
#include "host/process/ExitCodes.h"
#include "host/process/StopSignals.h"
#include "host/sound/LiveAudio.h"
#include "machine/Pc.h"
#include "shell/Program.h"

namespace virdanix::host::live {
namespace {

// The bytes of a regular file of no more than `limit` bytes; none for anything else (a FIFO would
// never end the read).
std::vector<uint8_t> ReadSmallFile(const std::filesystem::path& file, uintmax_t limit) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) > limit) return {};
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How long the end screen stays in the window before it closes.
constexpr uint32_t kEndScreenMilliseconds = 1000;

class SdlVideo {
 public:
  SdlVideo() {
    // Ctrl+C is ours to handle (as Escape), not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    LeaveOutWaylandWhereItCannotBeTried();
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

int NoWindow(const std::string& why, std::ostream& err) {
  err << "virdanix: no window can be opened (" << why
      << "); without a display, record a run instead: virdanix --record DIR --keys \"N @2000 Esc\"\n";
  return process::kExitNoDisplay;
}

// The window's options from the show's: a size larger than the desktop is cut to it, and a line says so.
WindowOptions WindowOptionsFor(const run::ShowOptions& options, std::ostream& err) {
  WindowOptions windowOptions;
  if (options.window) {
    // Larger than the desktop, a window would only take memory (a 16384-pixel square takes gigabytes).
    const scaling::Size asked{options.window->width, options.window->height};
    windowOptions.size = asked;
    if (SDL_Rect usable; SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      windowOptions.size = scaling::FitWindow(asked, {usable.w, usable.h});
      if (*windowOptions.size != asked) {
        err << "virdanix: --window " << asked.width << "x" << asked.height << " is larger than the desktop ("
            << usable.w << "x" << usable.h << " usable); the window opens at " << windowOptions.size->width << "x"
            << windowOptions.size->height << "\n";
      }
    }
  }
  windowOptions.vsync = options.vsync;
  windowOptions.refreshHz = options.refresh;
  return windowOptions;
}

// Opens `window`, or says why none can be opened.
std::string OpenWindow(const SdlVideo& video, const run::ShowOptions& options, std::ostream& err,
                       std::optional<Window>& window) {
  if (!video.ok()) return SDL_GetError();
  // Without a display SDL falls back to drivers that draw nowhere; they count only when asked for.
  const std::string driver = SDL_GetCurrentVideoDriver();
  if ((driver == "offscreen" || driver == "dummy") && SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
    return "no display found";
  }
  try {
    window.emplace(WindowOptionsFor(options, err));
  } catch (const NoWindowError& e) {
    return e.what();
  }
  return {};
}

// The program on a thread of its own, the window on this one (SDL wants its events and drawing on
// the main thread), with the sound playing, until the program ends or the user ends the run. The
// program's return code.
int RunProgramBeside(machine::Pc& pc, inspect::Inspector& inspector, Presenter& presenter) {
  int code = 0;
  sound::LiveAudio audio(pc);
  audio.Start();
  presenter.OnSoundDeviceRemoved([&audio](uint32_t which) { audio.DeviceRemoved(which); });
  std::atomic<bool> ended{false};
  std::exception_ptr failure;
  std::thread machineThread([&] {
    try {
      shell::RunProgram(pc, inspector.Watch());
    } catch (const machine::ProgramExit& exit) {
      code = exit.code;
    } catch (const RunEndedByUser&) {
    } catch (...) {
      failure = std::current_exception();
    }
    ended.store(true);
    presenter.Wake();
  });
  presenter.Run(ended);
  machineThread.join();
  presenter.OnSoundDeviceRemoved(nullptr);
  audio.Stop();
  if (failure) std::rethrow_exception(failure);
  return code;
}

// After the window has closed: the end screen on `out` and the card trace complete. The exit code.
int EndOfShow(machine::Pc& pc, const run::ShowOptions& options, std::optional<output::CardTrace>& cardTrace,
              int code, std::ostream& out, std::ostream& err) {
  const output::TextStyle style = options.plain ? output::TextStyle::kPlain : output::TextStyle::kColour;
  if (const std::string failure = output::PrintEndScreen(pc.vga(), style, out); !failure.empty()) {
    err << "virdanix: " << failure << "\n";
    code = std::max(code, process::kExitFailed);
  }
  if (cardTrace) {
    try {
      cardTrace->Finish();
    } catch (const std::runtime_error& e) {
      err << "virdanix: " << process::EscapedText(e.what()) << "\n";
      return process::kExitFailed;
    }
  }
  return code;
}

}  // namespace

int RunLive(const run::ShowOptions& options, const std::filesystem::path& dataDir, std::ostream& out,
            std::ostream& err) {
  SdlVideo video;
  std::optional<Window> window;
  if (const std::string why = OpenWindow(video, options, err, window); !why.empty()) return NoWindow(why, err);
  if (const auto icon = IconFromPicture(ReadSmallFile(dataDir / "virdanix.001", 64000), content::kPictureColours)) {
    window->SetIcon(*icon);
  }

  // A stop signal ends the show as closing the window does: by Escape, at the machine's next wait.
  LiveHost host(process::StopSignals::Requested());
  Screenshots screenshots(options.shotsDir.value_or("."), err);
  machine::Pc pc(host, dataDir);
  host.Attach(pc);
  std::optional<output::CardTrace> cardTrace;
  try {
    if (options.cardTrace) cardTrace.emplace(pc, *options.cardTrace);
  } catch (const std::runtime_error& e) {
    err << "virdanix: " << process::EscapedText(e.what()) << "\n";
    return process::kExitFailed;
  }

  inspect::Inspector inspector(pc);
  host.SetInspector(&inspector);

  std::optional<Presenter> presenter(std::in_place, *window, host, err, options.verbose);
  presenter->SetScreenshots(&screenshots);
  if (options.inspector) presenter->TogglePanel();
  int code = RunProgramBeside(pc, inspector, *presenter);
  // A run ended by a signal says so in its exit code, as a shell reports a process the signal killed.
  if (const int signal = process::StopSignals::Signal(); signal != 0) code = process::ExitForSignal(signal);

  host.CompleteFrameNow();
  presenter->ShowNewest();
  if (!host.QuitRequested()) presenter->HoldLastFrame(kEndScreenMilliseconds);
  presenter.reset();
  window.reset();
  return EndOfShow(pc, options, cardTrace, code, out, err);
}

}  // namespace virdanix::host::live
