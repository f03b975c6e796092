#include "PlayCommandLine.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <ostream>
#include <string>

#include "host/process/CliFailure.h"
#include "host/process/ExitCodes.h"
#include "player/Progress.h"
#include "player/Terminal.h"

namespace virdanix::player {

namespace {

// What the live screen looks like, for the help.
constexpr const char* kScreenSketch =
    "On a terminal, live play shows a screen that fits the terminal (stderr; with -q, or when stderr is\n"
    "a file or a pipe, none of it; colours unless NO_COLOR is set):\n"
    "  tron  M.K., 4 channels, 31 orders, 3:42.7, sub-song 1 of 2\n"
    "  pos 1/31  pattern 1  row 40  0:12.6 of 3:42.7  [##------------------------]\n"
    "  L [=================         ]  R [=================         ]\n"
    "   1 [=========================================        |          ]\n"
    "   2 [                           muted                            ]\n"
    "      | 1          | 2          | 3          | 4\n"
    "   39 | --- .. ... | --- .. C17 | --- .. ... | --- .. ...\n"
    "  >40 | C-3 01 ... | A-1 01 037 | --- .. ... | --- .. C18\n"
    "   41 | --- .. ... | --- .. 037 | --- .. ... | --- .. ...\n"
    "  samples\n"
    "  01 BigBow                 04 PopSnare2\n"
    "Sub-songs: tunes of their own in one module, each a pass from an order position that no pass\n"
    "before reaches (--info lists them; --subsong N or a playlist line FILE#N plays one).\n"
    "Other formats (XM, S3M, IT, 669, MTM, MED...) are named and refused.\n"
    "Ctrl+Z gives the terminal back and fg takes it again. Without a sound device live play runs silent\n"
    "in real time (said once).\n";

// CLI11's range check lets NaN through (every comparison with it is false).
CLI::Validator FiniteIn(double low, double high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        double value = 0;
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < low || value > high) {
          return "must be a number from " + CLI::detail::to_string(low) + " to " + CLI::detail::to_string(high);
        }
        return {};
      },
      "", "finite");
}

}  // namespace

PlayCommandLine ParsePlayCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "virdanix-play: plays MOD modules (31 instruments with M.K., M!K!, FLT4, FLT8, xCHN, xxCH, CD81,\n"
      "OCTA, FA0x or TDZx, up to 32 channels, or 15 instruments) on the emulated sound card, live or into\n"
      "WAV files, by the rules of the tracker that wrote them (or the intro's own, --replay intro).",
      "virdanix-play"};
  app.failure_message(host::process::CliFailureLine);
  app.allow_windows_style_options(false);  // on Windows too, /x is a path, never an option
  app.set_version_flag("--version", std::string("virdanix-play ") + VIRDANIX_VERSION);
  app.footer(std::string(kScreenSketch) + "\nKeys while playing live on a terminal:\n" + kLiveKeysHelp +
             "\nLength: one pass of the song, until it comes back to a row it has already played (at most 10\n"
             "minutes), then --repeat N more; or --seconds S.\n"
             "Exit codes: 0 played, 1 a module cannot be read or played, or an output exists, 2 bad command\n"
             "line or output names that collide, 4 an output (a file, stdout) cannot be written, 130 stopped\n"
             "by Ctrl+C (143 by SIGTERM, 129 by SIGHUP, 131 by Ctrl+\\ while playing live): what was\n"
             "rendered is kept as a complete file.");

  PlayCommandLine result;
  PlayOptions& options = result.options;
  std::string wav;
  std::string playlist, cardTrace;
  double seconds = 0;
  int rate = 0;
  app.add_option("FILE", options.modules, "The modules to play")->type_name("FILE.mod");
  CLI::Option* playlistOption =
      app.add_option("--playlist", playlist, "Play the modules listed in LIST too, one path a line")
          ->type_name("LIST")
          ->check(host::process::kNamesAFile);
  app.add_flag("--shuffle", options.shuffle, "Play the files in random order");
  CLI::Option* infoOption = app.add_flag("--info", options.info, "Print each module's header (title, format, length...) and stop");
  CLI::Option* wavOption = app.add_option("--wav", wav,
                                          "Render into a WAV file in virtual time instead of playing live; - for\n"
                                          "stdout; with several files a folder or a name with %n (number) or %f\n"
                                          "(file name)")
                               ->type_name("OUT")
                               ->check(host::process::kNamesAFile);
  CLI::Option* secondsOption = app.add_option("--seconds", seconds, "Play S seconds instead of one pass of the song")
                                   ->type_name("S")
                                   ->check(FiniteIn(0.001, 86400.0));
  unsigned subsong = 0;
  CLI::Option* subsongOption =
      app.add_option("--subsong", subsong, "Play sub-song N (from 1; --info lists them) instead of the main song")
          ->type_name("N")
          ->check(CLI::Range(1u, 128u));
  std::string start;
  CLI::Option* startOption =
      app.add_option("--start", start, "Begin TIME into the song (90, 1:30 or 1:30.5), where its pass plays then")
          ->type_name("TIME")
          ->check(CLI::Validator(
              [](std::string& text) -> std::string {
                return ParseTimeText(text) ? std::string() : "must be a time such as 90, 1:30 or 1:30.5";
              },
              "", "time"));
  unsigned position = 0;
  CLI::Option* positionOption =
      app.add_option("--position", position, "Begin at order position N (from 0, as the screen counts them)")
          ->type_name("N")
          ->check(CLI::Range(0u, 127u))
          ->excludes(startOption);
  app.add_option("--repeat", options.repeat, "Play the song N more times after the first pass")
      ->type_name("N")
      ->check(CLI::Range(0u, 1000u));
  CLI::Option* loopOption = app.add_flag("--loop", options.loop, "Live: play the song over and over until stopped");
  CLI::Option* rateOption =
      app.add_option("--rate", rate, "Resample the output to HZ (the card's own rate without it)")
          ->type_name("HZ")
          ->check(CLI::Range(8000, 192000));
  app.add_option("--gain", options.gainDb, "Output gain in decibels")->type_name("DB")->check(FiniteIn(-60.0, 40.0));
  app.add_flag("--float", options.floatSamples, "Write 32-bit float samples instead of 16-bit");
  app.add_flag("-f,--force", options.force, "Replace output files that exist");
  std::string replay = "tracker";
  app.add_option("--replay", replay,
                 "Rules of the replay: tracker (default: every MOD effect as the tracker that wrote the\n"
                 "module plays it, PAL pitch, exact tempo) or intro (the intro's own replay, which leaves\n"
                 "effects 5-8, E3-E8, EE and EF out and keeps its 1000 Hz clock)")
      ->type_name("RULES")
      ->check(CLI::IsMember({"tracker", "intro"}));
  CLI::Option* traceOption =
      app.add_option("--card-trace", cardTrace, "Write every sound-card register access to FILE")
          ->type_name("FILE")
          ->check(host::process::kNamesAFile);
  // What the other option asks for would not happen: said, not ignored.
  infoOption->excludes(wavOption)->excludes(traceOption);
  loopOption->excludes(wavOption);
  ScreenParts& screen = options.screen;
  const auto turnOff = [&app](const char* name, bool& part, const char* what) {
    app.add_flag_callback(name, [&part] { part = false; }, what)->group("Live screen (on a terminal, all shown unless turned off)");
  };
  turnOff("--no-progress", screen.progress, "Without the progress bar");
  turnOff("--no-meters", screen.meters, "Without the mix's level meter (left and right)");
  turnOff("--no-channel-meters", screen.channelMeters, "Without a level meter per channel");
  turnOff("--no-pattern", screen.pattern, "Without the pattern as it plays");
  turnOff("--no-samples", screen.samples, "Without the sample names (the i key still shows them)");
  bool quiet = false, verbose = false;
  CLI::Option* quietOption =
      app.add_flag("-q,--quiet", quiet, "Only errors on stderr: no header, no progress, no live screen");
  app.add_flag("-v,--verbose", verbose, "Also what each rendering wrote; with --info, every instrument's length, loop, finetune and volume")->excludes(quietOption);

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& success) {
    result.exitCode = app.exit(success, out, err);
    return result;
  } catch (const CLI::ParseError& error) {
    app.exit(error, out, err);
    result.exitCode = virdanix::host::process::kExitUsage;
    return result;
  }
  if (options.modules.empty() && !*playlistOption) {
    err << "virdanix-play: no module given\nRun with --help for more information.\n";
    result.exitCode = virdanix::host::process::kExitUsage;
    return result;
  }
  options.rules = replay == "intro" ? music::ReplayRules::kIntro : music::ReplayRules::kTracker;
  if (*playlistOption) options.playlist = playlist;
  if (*wavOption) options.wav = wav;
  if (*secondsOption) options.seconds = seconds;
  if (*subsongOption) options.subsong = subsong - 1;
  if (*startOption) options.start = ParseTimeText(start);
  if (*positionOption) options.position = position;
  if (*rateOption) options.rate = rate;
  if (*traceOption) options.cardTrace = cardTrace;
  if (quiet) options.verbosity = Verbosity::kQuiet;
  if (verbose) options.verbosity = Verbosity::kVerbose;
  return result;
}

}  // namespace virdanix::player
