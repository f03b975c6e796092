/*
 * Renders one prepared Song into a WAV file on a machine of its own in virtual time. The timeline
 * feeds the WavWriter as its sink, and an optional CardTrace records the card. The loop then
 * advances time until the length is reached, the passes asked for have ended, or stop is set.
 * Afterwards the machine is stopped, the sink is detached, both outputs are finished, and
 * clipping, the amount written, a stop or a cut length is reported. Any std::runtime_error inside
 * becomes the failed-output exit code.
 */
#include "player/Render.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <ostream>
#include <stdexcept>

#include "host/output/CardTrace.h"
#include "host/output/LineInPlace.h"
#include "host/output/WavWriter.h"
#include "host/process/EchoedText.h"
#include "host/process/ExitCodes.h"
#include "machine/GusCard.h"
#include "machine/Time.h"
#include "machine/Timeline.h"
#include "machine/VirtualTimeHost.h"
#include "player/Progress.h"
#include "player/SongTimes.h"
#include "platform/Utf8Names.h"

namespace virdanix::player {

namespace {
// The most often the progress line is redrawn, in wall-clock time.
constexpr auto kDisplayInterval = std::chrono::milliseconds(100);
// A twentieth of a second of the song: about 50 interrupts at a time.
constexpr machine::Ticks kStep = machine::kTicksPerSecond / 20;
}

int RenderSong(const Song& song, const std::filesystem::path& wav, const PlayOptions& options, std::ostream& err,
               const std::atomic<bool>& stop) {
  try {
    machine::VirtualTimeHost host;
    PlayMachine machine(host, *song.folder, song.rules);
    host.Attach(machine.pc);
    machine::Timeline& timeline = machine.pc.timeline();
    // The --seconds length, or else the measured one; it bounds the render and is also the
    // progress bar's denominator.
    const double length = options.seconds.value_or(song.length.seconds);
    host::output::WavFormat format;
    format.rate = options.rate.value_or(0);
    format.gainDb = options.gainDb;
    format.floatSamples = options.floatSamples;
    format.expectedSeconds = length;
    host::output::WavWriter writer(wav, machine.pc.gus(), format);
    timeline.SetSink(&writer);
    std::optional<host::output::CardTrace> trace;
    if (options.cardTrace) trace.emplace(machine.pc, *options.cardTrace);
    if (!machine.Load(platform::Utf8Text(song.path), err, options.verbosity == Verbosity::kQuiet)) {
      return host::process::kExitUnplayable;
    }

    machine.Start(song.Bounds());
    // A start time or a position needs the song's times, measured again on a separate machine;
    // when the place asked for cannot be found, nothing is rendered.
    if (options.start || options.position) {
      const SongTimes times = MeasureSongTimes(*song.folder, song.rules, song.Bounds());
      const std::optional<SongTimes::Place> begin =
          BeginningAsked(times, options.start, options.position, platform::Utf8Text(song.path), err);
      if (!begin) return host::process::kExitUnplayable;
      SeekTo(machine, times, *begin);
    }
    if (options.verbosity != Verbosity::kQuiet) {
      err << HeaderText(song, machine.pc.gus().OutputRate(), machine.pc.gus().ActiveVoices()) << std::flush;
    }
    // Seconds asked for are the file's; passes count from the song's first row, after the timer's change
    // of rate (the file holds that wait too).
    const machine::Ticks start = options.seconds ? timeline.Now() : machine.StartTime();
    // Example: a length of 90 s puts end 90 * kTicksPerSecond ticks after start.
    const auto end = start + static_cast<machine::Ticks>(std::llround(length * machine::kTicksPerSecond));
    const bool showProgress = options.verbosity != Verbosity::kQuiet && ::isatty(STDERR_FILENO) != 0;
    auto lastShown = std::chrono::steady_clock::now();
    host::output::LineInPlace progressLine;
    // Played for passes, one interrupt at a time, so that a pass ends on the very tick that repeats a
    // row; for a length asked for, in steps short enough for the progress line and Ctrl+C.
    while (!stop) {
      // When playing for passes, time steps to the next timer interrupt so passes are counted one
      // interrupt at a time; either step is capped at end.
      const machine::Ticks step = options.seconds ? timeline.Now() + kStep : timeline.NextIrq0();
      timeline.AdvanceTo(std::min(step, end));
      // The end is tested before the passes, so in pass mode the length, possibly a cut
      // measurement, still bounds the render.
      if (timeline.Now() >= end) break;
      if (!options.seconds && machine.PassesEnded() >= song.passes) break;
      if (showProgress && std::chrono::steady_clock::now() - lastShown >= kDisplayInterval) {
        const double seconds = machine.SecondsPlayed();
        err << progressLine.Next(ProgressLineWithBar(seconds / length, PlaceOf(machine.music.State()), seconds)) << std::flush;
        lastShown = std::chrono::steady_clock::now();
      }
    }
    // stop is read once, before Stop, so the report matches the reason the loop ended.
    const bool stopped = stop;
    machine.Stop();
    // The sink is cleared before writer.Finish(), so the timeline no longer points at the writer
    // once it is finished.
    timeline.SetSink(nullptr);
    const double played = machine.SecondsPlayed();
    if (showProgress) {
      // The last line shows the final state and ends with a newline, so the next message starts on
      // its own line.
      err << progressLine.Next(ProgressLineWithBar(played / length, PlaceOf(machine.music.State()), played)) << '\n';
    }
    writer.Finish();
    if (trace) trace->Finish();
    if (writer.SamplesOverFullScale() > 0 && options.verbosity != Verbosity::kQuiet) {
      err << "virdanix-play: " << (wav == "-" ? std::string("stdout") : host::process::EscapedText(platform::Utf8Text(wav))) << ": "
          << writer.SamplesOverFullScale()
          << (options.floatSamples ? " samples above full scale with " : " samples clipped at full scale by ")
          << GainText(options.gainDb) << '\n';
    }
    if (options.verbosity == Verbosity::kVerbose) {
      err << "virdanix-play: wrote " << (wav == "-" ? std::string("stdout") : host::process::EscapedText(platform::Utf8Text(wav))) << ": "
          << writer.SamplesWritten() << " frames at " << writer.SampleRate() << " Hz, " << TimeText(played, true) << '\n';
    }
    // Stopping returns the interrupt code only after both outputs are finished, so the file holds
    // what was rendered.
    if (stopped) {
      err << "virdanix-play: stopped at " << TimeText(played) << " of " << TimeText(length) << "; "
          << (wav == "-" ? std::string("stdout") : host::process::EscapedText(platform::Utf8Text(wav))) << " holds what was rendered\n";
      return host::process::ExitForSignal(SIGINT);
    }
    // A cut length means no pass ended within kLongestPass when the song was measured; that is
    // reported only when playing for passes.
    if (!options.seconds && song.length.cut && options.verbosity != Verbosity::kQuiet) {
      err << "virdanix-play: " << host::process::EscapedText(platform::Utf8Text(song.path)) << ": no pass ended within " << TimeText(kLongestPass)
          << "; stopped there\n";
    }
    return host::process::kExitSuccess;
  } catch (const std::runtime_error& error) {
    err << "virdanix-play: " << host::process::EscapedText(error.what()) << '\n';
    return host::process::kExitFailed;
  }
}

}  // namespace virdanix::player
