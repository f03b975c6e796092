/*
 * Builds the option table of virdanix-play from four groups of rows, behind the help and version
 * row: the modules and their outputs, how much of the song plays, the sound, and the messages and
 * live screen. A row gives an option's names, its short help and manual text, and may give a shell
 * completion, how its value binds into PlayOptions, a check the value must pass, and the options
 * it cannot be used with. Checks run on the text as typed, and binds convert it, as --subsong does
 * by counting from 0.
 */
#include "player/start/PlayOptionTable.h"

#include <cmath>

#include "host/process/CliFailure.h"
#include "player/Progress.h"

namespace virdanix::player::start {
namespace {

namespace options = host::options;
using Rows = options::Table<PlayOptions>;

// CLI11's range check lets NaN through (every comparison with it is false).
CLI::Validator FiniteIn(double low, double high) {
  // An empty string returned means the value passes; any other string is the message CLI11
  // reports.
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        double value = 0;
        // The value is read as a double and must be finite and within the bounds, both included.
        // For --gain, 40 passes and 40.5 fails, while nan and inf fail on isfinite before any
        // comparison.
        if (!CLI::detail::lexical_cast(text, value) || !std::isfinite(value) || value < low || value > high) {
          // The message names both bounds, so the user sees the range rather than only a refusal.
          return "must be a number from " + CLI::detail::to_string(low) + " to " + CLI::detail::to_string(high);
        }
        return {};
      },
      "", "finite");
}

// The modules, and where they go.
Rows ModuleRows() {
  // Files named by --playlist and --wav must pass kNamesAFile. --info is refused next to --wav or
  // --card-trace, since it prints the header and stops before any rendering or trace.
  return {
      {.names = "FILE",
       .value = "FILE.mod",
       .help = "The modules to play",
       // Modules are known by their content, not by a name's ending (the show's own is virdanix.003).
       .completion = options::Files(),
       .bind = options::Into(&PlayOptions::modules)},
      {.names = "--playlist",
       .value = "LIST",
       .help = "Play the modules listed in LIST too, one path a line",
       .manual = "Play the modules listed in the file _LIST_ too, after those on the command line: one path a "
                 "line, relative to the folder of _LIST_; empty lines and lines that start with *#* are passed "
                 "over.",
       .completion = options::Files(),
       .bind = options::Into(&PlayOptions::playlist),
       .check = host::process::kNamesAFile},
      {.names = "--shuffle",
       .help = "Play the files in random order",
       .manual = "Play the files in random order.",
       .bind = options::Flag(&PlayOptions::shuffle)},
      // What the other option asks for would not happen: said, not ignored.
      {.names = "--info",
       .help = "Print each module's header (title, format, length...) and stop",
       .manual = "Print each module's header (file, title, format, channels, instruments, orders, the length "
                 "of one pass and the card's rate) and stop.",
       .bind = options::Flag(&PlayOptions::info),
       .excludes = {"--wav", "--card-trace"}},
      {.names = "--wav",
       .value = "OUT",
       .help = "Render into a WAV file in virtual time instead of playing live; - for\n"
               "stdout; with several files a folder or a name with %n (number) or %f\n"
               "(file name)",
       .manual = "Render into a WAV file in virtual time instead of playing live; *-* as _OUT_ writes to standard "
                 "output. With several files, _OUT_ is a folder (each file named after its module) or a name in "
                 "which *%n* stands for the file's number and *%f* for the module's name.",
       .completion = options::Files("wav"),
       .bind = options::Into(&PlayOptions::wav),
       .check = host::process::kNamesAFile},
  };
}

// How much of the song plays, and from where.
Rows SongRows() {
  // --seconds goes through FiniteIn because it is a double; --subsong, --position and --repeat use
  // CLI11's integer ranges. --subsong is counted from 1 on the command line and stored from 0, so
  // --subsong 3 stores 2, and the 1 to 128 check keeps n - 1 from wrapping. --position and --start
  // exclude each other, and --loop is live only, refused with --wav.
  return {
      {.names = "--seconds",
       .value = "S",
       .help = "Play S seconds instead of one pass of the song",
       .manual = "Play _S_ seconds (from 0.001 to 86400) instead of one pass of the song.",
       .bind = options::Into(&PlayOptions::seconds),
       .check = FiniteIn(0.001, 86400.0)},
      {.names = "--subsong",
       .value = "N",
       .help = "Play sub-song N (from 1; --info lists them) instead of the main song",
       .manual = "Play sub-song _N_ (from 1 to 128; *--info* lists them) instead of the main song, live or into "
                 "a WAV file.",
       .completion = options::Function("_virdanix_play_subsongs"),
       .bind = options::Take<unsigned, PlayOptions>([](unsigned n, PlayOptions& o) { o.subsong = n - 1; }),
       .check = CLI::Range(1u, 128u)},
      {.names = "--start",
       .value = "TIME",
       .help = "Begin TIME into the song (90, 1:30 or 1:30.5), where its pass plays then",
       .manual = "Begin _TIME_ into the song's pass (_90_, _1:30_ or _1:30.5_), at the row it plays then, with "
                 "its speed and tempo there; live or into a WAV file, which then holds the rest.",
       .bind = options::Take<std::string, PlayOptions>(
           [](const std::string& text, PlayOptions& o) { o.start = ParseTimeText(text); }),
       .check = CLI::Validator(
           [](std::string& text) -> std::string {
             // The check only asks whether the text parses as a time, such as 1:30.5; the bind
             // parses it again and stores the result in start.
             return ParseTimeText(text) ? std::string() : "must be a time such as 90, 1:30 or 1:30.5";
           },
           "", "time")},
      {.names = "--position",
       .value = "N",
       .help = "Begin at order position N (from 0, as the screen counts them)",
       .manual = "Begin at order position _N_ (from 0, as the screen counts them) instead; a position the "
                 "song's pass does not play is refused.",
       .bind = options::Into(&PlayOptions::position),
       .check = CLI::Range(0u, 127u),
       .excludes = {"--start"}},
      {.names = "--repeat",
       .value = "N",
       .help = "Play the song N more times after the first pass",
       .manual = "Play the song _N_ more times after the first pass (0 to 1000).",
       .bind = options::Into(&PlayOptions::repeat),
       .check = CLI::Range(0u, 1000u)},
      {.names = "--loop",
       .help = "Live: play the song over and over until stopped",
       .manual = "Live: play the song over and over until stopped.",
       .bind = options::Flag(&PlayOptions::loop),
       .excludes = {"--wav"}},
  };
}

// The sound that comes out, and how it is made.
Rows SoundRows() {
  // --rate checks an integer range, 8000 to 192000 inclusive, while --gain, a double, goes through
  // FiniteIn so that nan is refused.
  return {
      {.names = "--rate",
       .value = "HZ",
       .help = "Resample the output to HZ (the card's own rate without it)",
       .manual = "Resample the output to _HZ_, from 8000 to 192000. Without it, a WAV file has the card's own "
                 "rate, which depends on the number of channels; live playback is resampled to the sound "
                 "device's rate.",
       .completion = options::Words("22050 44100 48000 96000"),
       .bind = options::Into(&PlayOptions::rate),
       .check = CLI::Range(8000, 192000)},
      {.names = "--gain",
       .value = "DB",
       .help = "Output gain in decibels",
       .manual = "The output gain in decibels, from -60 to 40. A rendering whose samples it takes beyond full "
                 "scale says how many in one line.",
       .bind = options::Into(&PlayOptions::gainDb),
       .check = FiniteIn(-60.0, 40.0)},
      {.names = "--float",
       .help = "Write 32-bit float samples instead of 16-bit",
       .manual = "Write 32-bit float samples instead of 16-bit ones.",
       .bind = options::Flag(&PlayOptions::floatSamples)},
      {.names = "-f,--force",
       .help = "Replace output files that exist",
       .manual = "Replace output files that exist. Without it, an existing file is left as it is and the module "
                 "is passed over.",
       .bind = options::Flag(&PlayOptions::force)},
      {.names = "--replay",
       .value = "RULES",
       .help = "Rules of the replay: tracker (default: every MOD effect as the tracker that wrote the\n"
               "module plays it, PAL pitch, exact tempo) or intro (the intro's own replay, which leaves\n"
               "effects 5-8, E3-E8, EE and EF out and keeps its 1000 Hz clock)",
       .manual = "*tracker* (the default) or *intro*: the rules the replay follows, as above.",
       .completion = options::Words("tracker intro"),
       .bind = options::Take<std::string, PlayOptions>([](const std::string& rules, PlayOptions& o) {
         // Any word but intro maps to the tracker rules. The IsMember check limits the word to
         // tracker or intro, so a misspelling is refused rather than taken as tracker.
         o.rules = rules == "intro" ? music::ReplayRules::kIntro : music::ReplayRules::kTracker;
       }),
       .check = CLI::IsMember({"tracker", "intro"})},
      {.names = "--card-trace",
       .value = "FILE",
       .help = "Write every sound-card register access to FILE",
       .manual = "Write every access to the sound card's registers to _FILE_ (one module only).",
       .completion = options::Files(),
       .bind = options::Into(&PlayOptions::cardTrace),
       .check = host::process::kNamesAFile},
  };
}

// What the player says, and its live screen.
Rows MessageRows() {
  // Makes the row for one --no-... flag: when given, it sets the ScreenParts member the pointer
  // names to false in o.screen, so --no-meters sets screen.meters false. Each such row shares one
  // help group, and its manual text is prefixed with The live screen.
  const auto turnOff = [](std::string names, std::string help, std::string manual, bool ScreenParts::*part) {
    return options::Row<PlayOptions>{
        .names = std::move(names),
        .help = std::move(help),
        .manual = "The live screen " + std::move(manual),
        .bind = options::OnFlag<PlayOptions>([part](PlayOptions& o) { o.screen.*part = false; }),
        .group = "Live screen (on a terminal, all shown unless turned off)"};
  };
  // -v excludes --quiet, so the two verbosity flags never both apply; the screen rows below can
  // only turn a part off.
  return {
      {.names = "-q,--quiet",
       .help = "Only errors on stderr: no header, no progress, no live screen",
       .manual = "Only errors on standard error: no header, no progress.",
       .bind = options::OnFlag<PlayOptions>([](PlayOptions& o) { o.verbosity = Verbosity::kQuiet; })},
      {.names = "-v,--verbose",
       .help = "Also what each rendering wrote; with --info, every instrument's length, loop, finetune and volume",
       .manual = "Also say what each rendering wrote; with *--info*, list every instrument, the empty ones too, "
                 "with its length, loop start and length (in bytes), finetune and volume.",
       .bind = options::OnFlag<PlayOptions>([](PlayOptions& o) { o.verbosity = Verbosity::kVerbose; }),
       .excludes = {"--quiet"}},
      turnOff("--no-progress", "Without the progress bar", "without its progress bar.", &ScreenParts::progress),
      turnOff("--no-meters", "Without the mix's level meter (left and right)",
              "without the mix's level meter (left and right).", &ScreenParts::meters),
      turnOff("--no-channel-meters", "Without a level meter per channel", "without a level meter per channel.",
              &ScreenParts::channelMeters),
      turnOff("--no-pattern", "Without the pattern as it plays", "without the pattern as it plays.",
              &ScreenParts::pattern),
      turnOff("--no-samples", "Without the sample names (the i key still shows them)",
              "without the sample names (the *i* key still shows them).", &ScreenParts::samples),
  };
}

}  // namespace

// The help and version row comes first, then the groups in the order above. The version text is
// virdanix-play followed by the VIRDANIX_VERSION macro.
options::Table<PlayOptions> PlayOptionTable() {
  return options::Joined<PlayOptions>(
      {options::HelpAndVersion<PlayOptions>("Print the options, the keys and the exit codes, and exit.",
                                            std::string("virdanix-play ") + VIRDANIX_VERSION),
       ModuleRows(), SongRows(), SoundRows(), MessageRows()});
}

}  // namespace virdanix::player::start
