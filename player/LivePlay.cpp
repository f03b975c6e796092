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
#include "host/output/LineInPlace.h"
#include "host/process/EchoedText.h"
#include "host/sound/LiveAudio.h"
#include "machine/GusCard.h"
#include "machine/Time.h"
#include "player/LiveView.h"
#include "player/Progress.h"
#include "player/SongClock.h"
#include "platform/Utf8Names.h"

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
  return options.verbosity != Verbosity::kQuiet && ::isatty(STDERR_FILENO) != 0 &&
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

// CLIP stays up a moment after the gain last clipped, as a meter's peak does.
class ClipLight {
 public:
  bool Lit(uint64_t clipped) {
    const auto now = std::chrono::steady_clock::now();
    if (clipped != seen_) {
      seen_ = clipped;
      at_ = now;
    }
    return at_ != std::chrono::steady_clock::time_point{} && now - at_ < kClipShown;
  }

 private:
  uint64_t seen_ = 0;
  std::chrono::steady_clock::time_point at_{};
};

// One song played live: the machine and its sound, the screen or the progress line, and the keys.
class LivePlay {
 public:
  LivePlay(Song& song, const PlayOptions& options, LiveSettings& settings, const LiveTerminal& terminal,
           std::ostream& err)
      : song_(song), options_(options), settings_(settings), terminal_(terminal), keys_(terminal.keys), err_(err),
        machine_(host_, *song.folder, song.rules) {}

  // The module loaded, at the beginning asked for, its sound started and its header shown; false
  // after a line that says why when there is nothing to play.
  bool Start();
  // Plays until the song ends, a key ends it, the terminal goes or `stop` is set.
  LiveEnd Play(const std::atomic<bool>& stop);
  // Stops the sound and gives the terminal back; says where a stopped song stood.
  void Finish(LiveEnd end);

 private:
  bool SeekBeginning();
  void OpenView();
  void Suspend();
  // Under the CPU lock: whether the song has played to its end.
  bool Ended(double seconds);
  // Under the CPU lock: the keys that move the replay or mute its channels.
  void MoveOrMute(const std::vector<KeyPress>& presses);
  // The keys that end the song, pause it, change the gain or the loop, or what the screen shows.
  LiveEnd PlayerKeys(const std::vector<KeyPress>& presses, bool& helpAsked);
  void Show(bool helpAsked);
  std::string ProgressText(bool clipping) const;

  Song& song_;
  const PlayOptions& options_;
  LiveSettings& settings_;
  const LiveTerminal& terminal_;
  RawTerminal* const keys_;
  std::ostream& err_;
  WallClockHost host_;
  PlayMachine machine_;
  std::optional<host::output::CardTrace> trace_;
  std::optional<SongTimes> times_;
  std::optional<SongTimes::Place> begin_;
  std::optional<host::sound::LiveAudio> audio_;
  std::optional<SongClock> clock_;
  std::optional<LiveView> view_;
  double length_ = 0;
  bool showProgress_ = false;
  host::output::LineInPlace progressLine_;
  ClipLight clip_;
  bool paused_ = false;
  SongPlace place_;
};

bool LivePlay::Start() {
  if (options_.cardTrace) trace_.emplace(machine_.pc, *options_.cardTrace);
  if (!machine_.Load(platform::Utf8Text(song_.path), err_, options_.verbosity == Verbosity::kQuiet)) return false;
  machine_.pc.gus().SetMutedVoices(machine_.music.State().VoicesOfChannels(settings_.mutedChannels));
  machine_.Start(song_.Bounds());
  if (!SeekBeginning()) return false;
  audio_.emplace(machine_.pc, "virdanix-play", "the module", options_.rate.value_or(0),
                 settings_.noDeviceSaid || options_.verbosity == Verbosity::kQuiet);
  audio_->SetGain(GainFactor(settings_.gainDb));
  audio_->Start();
  settings_.noDeviceSaid = settings_.noDeviceSaid || !audio_->HasDevice();
  if (song_.subsong == 0 && !MeasureLength(song_, err_)) return false;
  if (options_.verbosity != Verbosity::kQuiet) {
    const std::lock_guard lock(machine_.pc.cpuLock());
    err_ << HeaderText(song_, machine_.pc.gus().OutputRate(), machine_.pc.gus().ActiveVoices()) << std::flush;
  }
  length_ = options_.seconds.value_or(song_.length.seconds);
  // The song's time, unless the length was given: then the time played.
  clock_.emplace(options_.seconds ? std::nullopt : times_, song_.passes, begin_ ? begin_->seconds : 0.0);
  showProgress_ = options_.verbosity != Verbosity::kQuiet && ::isatty(STDERR_FILENO) != 0;
  OpenView();
  return true;
}

// The rows' times, for the song's time after a seek and for a beginning asked for, which is sought
// before a sound is made.
bool LivePlay::SeekBeginning() {
  const bool beginningAsked = options_.start || options_.position;
  if (!options_.seconds || beginningAsked) times_ = MeasureSongTimes(*song_.folder, song_.rules, song_.Bounds());
  if (!beginningAsked) return true;
  begin_ = BeginningAsked(*times_, options_.start, options_.position, platform::Utf8Text(song_.path), err_);
  if (!begin_) return false;
  SeekTo(machine_, *times_, *begin_);
  return true;
}

void LivePlay::OpenView() {
  if (!ScreenWanted(options_)) return;
  const bool colour = TerminalHasColours(std::getenv("TERM"), std::getenv("COLORTERM"), std::getenv("NO_COLOR"));
  view_.emplace(song_, options_.screen, STDERR_FILENO, colour);
  ScreenState& shown = view_->State();
  shown.length = length_;
  shown.lengthCut = song_.length.cut && !options_.seconds;
  shown.file = terminal_.file;
  shown.files = terminal_.files;
  shown.keys = keys_ != nullptr;
}

LiveEnd LivePlay::Play(const std::atomic<bool>& stop) {
  for (;;) {
    // The terminal is the player's while it is the foreground job: taken at the start and after fg.
    if (keys_ != nullptr) keys_->Take();
    if (view_) view_->Take();
    const std::vector<KeyPress> presses = keys_ != nullptr ? keys_->ReadKeys(kPollInterval) : std::vector<KeyPress>{};
    if (keys_ == nullptr) std::this_thread::sleep_for(kPollInterval);
    if (stop) return LiveEnd::kStopped;
    if (keys_ != nullptr && keys_->HungUp()) return LiveEnd::kHungUp;
    if (terminal_.suspend != nullptr && terminal_.suspend->Requested()) {
      Suspend();
      continue;
    }
    bool ended = false;
    {
      const std::lock_guard lock(machine_.pc.cpuLock());
      place_ = PlaceOf(machine_.music.State());
      const double seconds = machine_.SecondsPlayed();
      ended = Ended(seconds);
      clock_->Look(machine_, place_, seconds, settings_.loop);
      MoveOrMute(presses);
      if (view_) {
        view_->Look(machine_);
        view_->State().seconds = clock_->Seconds();
      }
    }
    bool helpAsked = false;
    if (const LiveEnd end = PlayerKeys(presses, helpAsked); end != LiveEnd::kFinished) return end;
    if (ended) return LiveEnd::kFinished;
    Show(helpAsked);
  }
}

void LivePlay::Suspend() {
  audio_->SetPaused(true);
  if (view_) view_->Release();
  if (keys_ != nullptr) keys_->Release();
  terminal_.suspend->StopNow();
  audio_->SetPaused(paused_);
}

bool LivePlay::Ended(double seconds) {
  if (options_.seconds) return seconds >= *options_.seconds;
  if (settings_.loop) return false;
  return machine_.PassesEnded() >= song_.passes || (song_.length.cut && seconds >= length_);
}

void LivePlay::MoveOrMute(const std::vector<KeyPress>& presses) {
  SongClock& clock = *clock_;
  for (const KeyPress& press : presses) {
    switch (press.key) {
      case Key::kLeft: clock.SeekPosition(machine_, -1, settings_.loop); break;
      case Key::kRight: clock.SeekPosition(machine_, 1, settings_.loop); break;
      case Key::kBack: clock.SeekTime(machine_, -kTimeStepSeconds, settings_.loop); break;
      case Key::kForward: clock.SeekTime(machine_, kTimeStepSeconds, settings_.loop); break;
      case Key::kMute:
      case Key::kSolo:
      case Key::kUnmuteAll:
        settings_.mutedChannels = MutedAfter(press, settings_.mutedChannels, song_.file.header.channels);
        machine_.pc.gus().SetMutedVoices(machine_.music.State().VoicesOfChannels(settings_.mutedChannels));
        break;
      default: break;
    }
  }
}

LiveEnd LivePlay::PlayerKeys(const std::vector<KeyPress>& presses, bool& helpAsked) {
  for (const KeyPress& press : presses) {
    switch (press.key) {
      case Key::kQuit: return LiveEnd::kQuit;
      case Key::kNext: return LiveEnd::kNext;
      case Key::kPrevious: return LiveEnd::kPrevious;
      case Key::kNextSubsong:
        if (song_.subsong + 1 < song_.subsongs.size()) return LiveEnd::kNextSubsong;
        break;
      case Key::kPreviousSubsong:
        if (song_.subsong > 0) return LiveEnd::kPreviousSubsong;
        break;
      case Key::kPause:
        paused_ = !paused_;
        audio_->SetPaused(paused_);
        break;
      case Key::kGainUp:
      case Key::kGainDown:
        settings_.gainDb = std::clamp(settings_.gainDb + (press.key == Key::kGainUp ? kGainStepDb : -kGainStepDb),
                                      -kGainLimitDb, kGainLimitDb);
        audio_->SetGain(GainFactor(settings_.gainDb));
        break;
      case Key::kLoop:
        settings_.loop = !settings_.loop;
        break;
      case Key::kSamples:
        if (view_) view_->State().samplesAsked = !view_->State().samplesAsked;
        break;
      case Key::kHelp:
        if (view_) view_->State().keysAsked = !view_->State().keysAsked;
        helpAsked = true;
        break;
      default:
        break;
    }
  }
  return LiveEnd::kFinished;
}

// The screen, or else the progress line while the player is the terminal's foreground job.
void LivePlay::Show(bool helpAsked) {
  const bool clipping = clip_.Lit(audio_->Clipped());
  if (view_) {
    ScreenState& shown = view_->State();
    shown.paused = paused_;
    shown.loop = settings_.loop;
    shown.clipping = clipping;
    shown.gainDb = settings_.gainDb;
    shown.mutedChannels = settings_.mutedChannels;
    view_->Draw();
    return;
  }
  if (!showProgress_ || !InForeground(STDERR_FILENO)) return;
  if (helpAsked) err_ << progressLine_.Clear() << kLiveKeysHelp;
  err_ << progressLine_.Next(ProgressText(clipping)) << std::flush;
}

std::string LivePlay::ProgressText(bool clipping) const {
  std::string line = ProgressLine(place_, clock_->Seconds()) + " of " + TimeText(length_, true);
  if (paused_) line += "  paused";
  if (settings_.loop) line += "  loop";
  if (settings_.gainDb != 0) line += "  " + GainText(settings_.gainDb);
  if (clipping) line += "  CLIP";
  return line + MuteText(settings_.mutedChannels);
}

void LivePlay::Finish(LiveEnd end) {
  audio_->Stop();
  machine_.Stop();
  // The screen gives the terminal back; the place it stopped at stays on it.
  if (view_) {
    view_.reset();
    err_ << ProgressLine(place_, clock_->Seconds()) << " of " << TimeText(length_, true);
  }
  if (showProgress_) err_ << '\n';
  if (trace_) trace_->Finish();
  if (end == LiveEnd::kStopped) {
    err_ << "virdanix-play: stopped at " << TimeText(clock_->Seconds());
    if (options_.seconds || !settings_.loop) err_ << " of " << TimeText(length_);
    err_ << '\n';
  }
}

}  // namespace

LiveEnd PlaySongLive(Song& song, const PlayOptions& options, LiveSettings& settings, const LiveTerminal& terminal,
                     std::ostream& err, const std::atomic<bool>& stop) {
  try {
    // A later sub-song starts where the ones before it leave off, so they are found first; the main
    // pass starts at once and is measured while it plays.
    if (song.subsong > 0 && !MeasureLength(song, err)) return LiveEnd::kFailed;
    LivePlay play(song, options, settings, terminal, err);
    if (!play.Start()) return LiveEnd::kFailed;
    const LiveEnd end = play.Play(stop);
    play.Finish(end);
    return end;
  } catch (const std::runtime_error& error) {
    err << "virdanix-play: " << host::process::EscapedText(error.what()) << '\n';
    return LiveEnd::kFailed;
  }
}

}  // namespace virdanix::player
