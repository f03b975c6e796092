#include "player/LivePlay.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "host/output/CardTrace.h"
#include "host/process/EchoedText.h"
#include "host/sound/LiveAudio.h"
#include "machine/GusCard.h"
#include "machine/Time.h"
#include "player/LiveView.h"
#include "player/Progress.h"
#include "player/SongClock.h"

namespace virdanix::player {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr double kGainStepDb = 2.0;
constexpr double kGainLimitDb = 24.0;
constexpr double kTimeStepSeconds = 10.0;
constexpr auto kClipShown = std::chrono::seconds(1);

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

std::string MuteText(uint32_t muted) {
  std::string text;
  for (unsigned n = 0; n < 10; ++n) {
    if ((muted >> n & 1u) != 0) text += (text.empty() ? "  mute " : " ") + std::to_string((n + 1) % 10);
  }
  return text;
}

// The screen is for a terminal on stderr that can draw one, and only when some part of it is wanted.
bool ScreenWanted(const PlayOptions& options) {
  const ScreenParts& p = options.screen;
  return options.verbosity != Verbosity::kQuiet && ::isatty(STDERR_FILENO) == 1 &&
         TerminalDrawsScreens(std::getenv("TERM")) &&
         (p.progress || p.meters || p.channelMeters || p.pattern || p.samples);
}

// The channels muted after a key of 1-9 and 0 (one channel on or off), Alt with one (that channel
// alone, or all again when it was alone already) or ! (all).
uint32_t MutedAfter(const KeyPress& press, uint32_t muted, unsigned channels) {
  const uint32_t all = channels >= 32 ? ~0u : (1u << channels) - 1;
  const uint32_t one = 1u << press.channel;
  switch (press.key) {
    case Key::kMute: return muted ^ one;
    case Key::kSolo: return (~muted & all) == one ? 0u : all & ~one;
    default: return 0u;
  }
}

float GainFactor(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }

}  // namespace

LiveEnd PlaySongLive(Song& song, const PlayOptions& options, LiveSettings& settings, const LiveTerminal& terminal,
                     std::ostream& err, const std::atomic<bool>& stop) {
  try {
    // A later sub-song starts where the ones before it leave off, so they are found first; the main
    // pass starts at once and is measured while it plays.
    if (song.subsong > 0 && !MeasureLength(song, err)) return LiveEnd::kFailed;
    WallClockHost host;
    PlayMachine machine(host, *song.folder, song.rules);
    std::optional<host::output::CardTrace> trace;
    if (options.cardTrace) trace.emplace(machine.pc, *options.cardTrace);
    if (!machine.Load(song.path.string(), err, options.verbosity == Verbosity::kQuiet)) return LiveEnd::kFailed;
    machine.pc.gus().SetMutedVoices(settings.mutedChannels);
    machine.Start(song.Bounds());
    // The rows' times, for the song's time after a seek and for a beginning asked for, which is sought
    // before a sound is made.
    const bool beginningAsked = options.start || options.position;
    std::optional<SongTimes> times;
    if (!options.seconds || beginningAsked) times = MeasureSongTimes(*song.folder, song.rules, song.Bounds());
    std::optional<SongTimes::Place> begin;
    if (beginningAsked) {
      begin = BeginningAsked(*times, options.start, options.position, song.path.string(), err);
      if (!begin) return LiveEnd::kFailed;
      SeekTo(machine, *times, *begin);
    }
    host::sound::LiveAudio audio(machine.pc, "virdanix-play", "the module", options.rate.value_or(0),
                          settings.noDeviceSaid || options.verbosity == Verbosity::kQuiet);
    audio.SetGain(GainFactor(settings.gainDb));
    audio.Start();
    settings.noDeviceSaid = settings.noDeviceSaid || !audio.HasDevice();
    if (song.subsong == 0 && !MeasureLength(song, err)) return LiveEnd::kFailed;
    if (options.verbosity != Verbosity::kQuiet) {
      const std::lock_guard lock(machine.pc.cpuLock());
      err << HeaderText(song, machine.pc.gus().OutputRate(), machine.pc.gus().ActiveVoices()) << std::flush;
    }
    const double length = options.seconds.value_or(song.length.seconds);
    // The song's time, unless the length was given: then the time played.
    SongClock clock(options.seconds ? std::nullopt : times, song.passes, begin ? begin->seconds : 0.0);
    const bool showProgress = options.verbosity != Verbosity::kQuiet && ::isatty(STDERR_FILENO) == 1;
    RawTerminal* const keys = terminal.keys;
    std::optional<LiveView> view;
    if (ScreenWanted(options)) {
      const bool colour = TerminalHasColours(std::getenv("TERM"), std::getenv("COLORTERM"), std::getenv("NO_COLOR"));
      view.emplace(song, options.screen, STDERR_FILENO, colour);
      ScreenState& shown = view->State();
      shown.length = length;
      shown.lengthCut = song.length.cut && !options.seconds;
      shown.file = terminal.file;
      shown.files = terminal.files;
      shown.keys = keys != nullptr;
    }
    LineInPlace progressLine;
    uint64_t clippedSeen = 0;
    std::chrono::steady_clock::time_point clippedAt{};
    bool paused = false;
    LiveEnd end = LiveEnd::kFinished;
    double seconds = 0;
    SongPlace place;
    for (;;) {
      // The terminal is the player's while it is the foreground job: taken at the start and after fg.
      if (keys != nullptr) keys->Take();
      if (view) view->Take();
      const std::vector<KeyPress> presses = keys != nullptr ? keys->ReadKeys(kPollInterval) : std::vector<KeyPress>{};
      if (keys == nullptr) std::this_thread::sleep_for(kPollInterval);
      if (stop) {
        end = LiveEnd::kStopped;
        break;
      }
      if (keys != nullptr && keys->HungUp()) {
        end = LiveEnd::kHungUp;
        break;
      }
      if (terminal.suspend != nullptr && terminal.suspend->Requested()) {
        audio.SetPaused(true);
        if (view) view->Release();
        if (keys != nullptr) keys->Release();
        terminal.suspend->StopNow();
        audio.SetPaused(paused);
        continue;
      }
      bool finished = false;
      {
        const std::lock_guard lock(machine.pc.cpuLock());
        place = PlaceOf(machine.music.State());
        seconds = machine.SecondsPlayed();
        if (options.seconds) {
          finished = seconds >= *options.seconds;
        } else if (!settings.loop) {
          finished = machine.PassesEnded() >= song.passes || (song.length.cut && seconds >= length);
        }
        clock.Look(machine, place, seconds, settings.loop);
        const unsigned channels = song.file.header.channels;
        for (const KeyPress& press : presses) {
          switch (press.key) {
            case Key::kLeft: clock.SeekPosition(machine, -1, settings.loop); break;
            case Key::kRight: clock.SeekPosition(machine, 1, settings.loop); break;
            case Key::kBack: clock.SeekTime(machine, -kTimeStepSeconds, settings.loop); break;
            case Key::kForward: clock.SeekTime(machine, kTimeStepSeconds, settings.loop); break;
            case Key::kMute:
            case Key::kSolo:
            case Key::kUnmuteAll:
              settings.mutedChannels = MutedAfter(press, settings.mutedChannels, channels);
              machine.pc.gus().SetMutedVoices(settings.mutedChannels);
              break;
            default: break;
          }
        }
        if (view) {
          view->Look(machine);
          view->State().seconds = clock.Seconds();
        }
      }
      bool helpAsked = false;
      for (const KeyPress& press : presses) {
        if (end != LiveEnd::kFinished) break;
        switch (press.key) {
          case Key::kQuit: end = LiveEnd::kQuit; break;
          case Key::kNext: end = LiveEnd::kNext; break;
          case Key::kPrevious: end = LiveEnd::kPrevious; break;
          case Key::kNextSubsong:
            if (song.subsong + 1 < song.subsongs.size()) end = LiveEnd::kNextSubsong;
            break;
          case Key::kPreviousSubsong:
            if (song.subsong > 0) end = LiveEnd::kPreviousSubsong;
            break;
          case Key::kPause:
            paused = !paused;
            audio.SetPaused(paused);
            break;
          case Key::kGainUp:
          case Key::kGainDown:
            settings.gainDb = std::clamp(settings.gainDb + (press.key == Key::kGainUp ? kGainStepDb : -kGainStepDb),
                                         -kGainLimitDb, kGainLimitDb);
            audio.SetGain(GainFactor(settings.gainDb));
            break;
          case Key::kLoop:
            settings.loop = !settings.loop;
            break;
          case Key::kSamples:
            if (view) view->State().samplesAsked = !view->State().samplesAsked;
            break;
          case Key::kHelp:
            if (view) view->State().keysAsked = !view->State().keysAsked;
            helpAsked = true;
            break;
          default:
            break;
        }
      }
      if (end != LiveEnd::kFinished || finished) break;
      // CLIP stays up a moment after the gain last clipped, as a meter's peak does.
      const auto now = std::chrono::steady_clock::now();
      if (audio.Clipped() != clippedSeen) {
        clippedSeen = audio.Clipped();
        clippedAt = now;
      }
      const bool clipping = clippedAt != std::chrono::steady_clock::time_point{} && now - clippedAt < kClipShown;
      if (view) {
        ScreenState& shown = view->State();
        shown.paused = paused;
        shown.loop = settings.loop;
        shown.clipping = clipping;
        shown.gainDb = settings.gainDb;
        shown.mutedChannels = settings.mutedChannels;
        view->Draw();
        continue;
      }
      if (!showProgress || !InForeground(STDERR_FILENO)) continue;
      if (helpAsked) err << progressLine.Next("") << '\r' << kLiveKeysHelp;
      std::string line = ProgressLine(place, clock.Seconds()) + " of " + TimeText(length, true);
      if (paused) line += "  paused";
      if (settings.loop) line += "  loop";
      if (settings.gainDb != 0) line += "  " + GainText(settings.gainDb);
      if (clipping) line += "  CLIP";
      line += MuteText(settings.mutedChannels);
      err << progressLine.Next(line) << std::flush;
    }
    audio.Stop();
    machine.Stop();
    // The screen gives the terminal back; the place it stopped at stays on it.
    if (view) {
      view.reset();
      err << ProgressLine(place, clock.Seconds()) << " of " << TimeText(length, true);
    }
    if (showProgress) err << '\n';
    if (trace) trace->Finish();
    if (end == LiveEnd::kStopped) {
      err << "virdanix-play: stopped at " << TimeText(clock.Seconds());
      if (options.seconds || !settings.loop) err << " of " << TimeText(length);
      err << '\n';
    }
    return end;
  } catch (const std::runtime_error& error) {
    err << "virdanix-play: " << host::process::EscapedText(error.what()) << '\n';
    return LiveEnd::kFailed;
  }
}

}  // namespace virdanix::player
