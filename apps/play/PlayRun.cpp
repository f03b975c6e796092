#include "PlayRun.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "ModuleFolder.h"
#include "Progress.h"
#include "host/CardTrace.h"
#include "host/LiveAudio.h"
#include "host/WavWriter.h"
#include "machine/Pc.h"
#include "machine/Time.h"
#include "machine/Timeline.h"
#include "machine/VirtualTimeHost.h"
#include "music/Music.h"

namespace virdanix::play {

namespace {

constexpr double kLongestPass = 600.0;  // seconds: songs that loop by their own jumps never wrap
constexpr uint16_t kGusBasePort = 0x220;
constexpr auto kDisplayInterval = std::chrono::milliseconds(200);

// The live machine's clock for the video card, which the player does not look at.
class WallClockHost : public machine::Host {
 public:
  uint64_t VideoDotsNow() override {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count()) *
           machine::kDotHz / 1000000000u;
  }
  void WaitForEvent() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The machine with the player on it, the module loaded and its problems told.
struct PlayMachine {
  PlayMachine(machine::Host& host, const ModuleFolder& folder) : pc(host, folder.Folder()), music(pc, gusBasePort) {}

  // False (after saying why) when there is nothing to play.
  bool Load(const ModuleFolder& folder, const std::string& shownName, std::ostream& err) {
    music.InitSoundCard();
    music.SetSongDefaults();
    music.LoadModule(folder.DosName());
    const std::string prefix = "virdanix-play: " + shownName;
    if (music.LoaderStatus() == music::LoaderOpenFailed) {
      err << prefix << ": cannot be opened\n";
      return false;
    }
    if (music.LoaderStatus() == music::LoaderNoPatternMemory) {
      err << prefix << ": its patterns do not fit in the emulated PC's memory\n";
      return false;
    }
    const music::LoadWarnings& warnings = music.Warnings();
    if (warnings.fileEndedEarly) {
      err << prefix << ": the file is shorter than its header says; the missing part plays as silence\n";
    }
    if (warnings.samplesCut) {
      err << prefix << ": sample data beyond 65535 bytes or beyond the card's 1 MiB was left out\n";
    }
    if (warnings.noSampleBuffer) {
      err << prefix << ": no memory was left to load the samples; playing without them\n";
    }
    return true;
  }

  // Says so when a song that never goes back to an earlier position was cut at the longest pass.
  void TellIfCut(const PlayOptions& options, double seconds, std::ostream& err) const {
    if (!options.seconds && music.State().song.orderWraps == 0 && seconds >= kLongestPass) {
      err << "virdanix-play: the song never returns to an earlier position; stopped after " << kLongestPass / 60 << " minutes\n";
    }
  }

  bool Finished(const PlayOptions& options, double seconds) const {
    if (options.seconds) return seconds >= *options.seconds;
    return music.State().song.orderWraps > 0 || seconds >= kLongestPass;
  }

  double SecondsSince(machine::Ticks start) { return static_cast<double>(pc.timeline().Now() - start) / machine::kTicksPerSecond; }

  machine::Pc pc;
  const uint16_t gusBasePort = kGusBasePort;
  music::Music music;
};

// Null (after saying why) when the module cannot be read.
std::unique_ptr<ModuleFolder> FolderFor(const PlayOptions& options, std::ostream& err) {
  try {
    return std::make_unique<ModuleFolder>(options.module);
  } catch (const std::runtime_error& error) {
    err << "virdanix-play: " << error.what() << '\n';
    return nullptr;
  }
}

}  // namespace

int PlayLive(const PlayOptions& options, std::ostream& out, std::ostream& err, const std::atomic<bool>& stop) {
  const std::unique_ptr<ModuleFolder> folder = FolderFor(options, err);
  if (!folder) return 1;
  try {
    WallClockHost host;
    PlayMachine machine(host, *folder);
    std::optional<host::CardTrace> trace;
    if (options.cardTrace) trace.emplace(machine.pc, *options.cardTrace);
    if (!machine.Load(*folder, options.module.string(), err)) return 1;
    machine.music.StartReplay();
    const machine::Ticks start = machine.pc.timeline().Now();
    host::LiveAudio audio(machine.pc);
    audio.Start();
    const bool showProgress = ::isatty(STDOUT_FILENO) == 1;
    std::string shown;
    while (!stop) {
      std::this_thread::sleep_for(kDisplayInterval);
      SongPlace place;
      double seconds = 0;
      bool finished = false;
      {
        const std::lock_guard lock(machine.pc.cpuLock());
        place = PlaceOf(machine.music.State());
        seconds = machine.SecondsSince(start);
        finished = machine.Finished(options, seconds);
      }
      if (showProgress) {
        const std::string line = ProgressLine(place, seconds);
        out << '\r' << line << std::string(shown.size() > line.size() ? shown.size() - line.size() : 0, ' ')
            << std::flush;
        shown = line;
      }
      if (finished) break;
    }
    machine.music.StopReplay();
    audio.Stop();
    if (showProgress) out << '\n';
    machine.TellIfCut(options, machine.SecondsSince(start), err);
    if (trace) trace->Finish();
    return 0;
  } catch (const std::runtime_error& error) {
    err << "virdanix-play: " << error.what() << '\n';
    return 4;
  }
}

int RenderWav(const PlayOptions& options, std::ostream& err, const std::atomic<bool>& stop) {
  const std::unique_ptr<ModuleFolder> folder = FolderFor(options, err);
  if (!folder) return 1;
  try {
    machine::VirtualTimeHost host;
    PlayMachine machine(host, *folder);
    host.Attach(machine.pc);
    machine::Timeline& timeline = machine.pc.timeline();
    host::WavWriter wav(*options.wav, machine.pc.gus());
    timeline.SetSink(&wav);
    std::optional<host::CardTrace> trace;
    if (options.cardTrace) trace.emplace(machine.pc, *options.cardTrace);
    if (!machine.Load(*folder, options.module.string(), err)) return 1;

    machine.music.StartReplay();
    const machine::Ticks start = timeline.Now();
    const double length = options.seconds.value_or(kLongestPass);
    const auto end = start + static_cast<machine::Ticks>(std::llround(length * machine::kTicksPerSecond));
    const bool showProgress = ::isatty(STDERR_FILENO) == 1;
    auto lastShown = std::chrono::steady_clock::now();
    // One interrupt at a time, so that a pass ends on the very tick that goes back to the restart.
    while (!stop) {
      timeline.AdvanceTo(std::min(timeline.NextIrq0(), end));
      const double seconds = machine.SecondsSince(start);
      if (timeline.Now() >= end || machine.Finished(options, seconds)) break;
      if (showProgress && std::chrono::steady_clock::now() - lastShown >= kDisplayInterval / 2) {
        const music::ReplayState& state = machine.music.State();
        const SongPlace place = PlaceOf(state);
        const double fraction = options.seconds ? seconds / *options.seconds
                                : place.songLength > 0
                                    ? (place.orderPosition + place.row / 64.0) / place.songLength
                                    : 0.0;
        err << '\r' << ProgressBar(fraction, place, seconds) << "   " << std::flush;
        lastShown = std::chrono::steady_clock::now();
      }
    }
    machine.music.StopReplay();
    timeline.SetSink(nullptr);
    if (showProgress) err << '\r' << ProgressBar(1.0, PlaceOf(machine.music.State()), machine.SecondsSince(start)) << "\n";
    machine.TellIfCut(options, machine.SecondsSince(start), err);
    wav.Finish();
    if (trace) trace->Finish();
    return 0;
  } catch (const std::runtime_error& error) {
    err << "virdanix-play: " << error.what() << '\n';
    return 4;
  }
}

}  // namespace virdanix::play
