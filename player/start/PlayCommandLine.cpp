/*
 * Describes virdanix-play for --help and parses its command line. PlayProgram gives the name, the
 * description and a footer built from a sketch of the live screen, the live keys, how long a song
 * plays and the exit codes. ParsePlayCommandLine hands the program and the option table to the
 * shared parser, then adds the one rule the table does not state.
 */
#include "player/start/PlayCommandLine.h"

#include <ostream>

#include "host/options/ParseCommandLine.h"
#include "player/Terminal.h"
#include "player/start/PlayOptionTable.h"

namespace virdanix::player::start {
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

}  // namespace

// The footer joins kScreenSketch, kLiveKeysHelp and the length and exit-code text in that order,
// so the help reads screen, keys, length, codes.
host::options::Program PlayProgram() {
  return {.name = "virdanix-play",
          .description =
              "virdanix-play: plays MOD modules (31 instruments with M.K., M!K!, FLT4, FLT8, xCHN, xxCH, CD81,\n"
              "OCTA, FA0x or TDZx, up to 32 channels, or 15 instruments) on the emulated sound card, live or into\n"
              "WAV files, by the rules of the tracker that wrote them (or the intro's own, --replay intro).",
          .footer = std::string(kScreenSketch) + "\nKeys while playing live on a terminal:\n" + kLiveKeysHelp +
                    "\nLength: one pass of the song, until it comes back to a row it has already played (at most 10\n"
                    "minutes), then --repeat N more; or --seconds S.\n"
                    "Exit codes: 0 played, 1 a module cannot be read or played, or an output exists, 2 bad command\n"
                    "line or output names that collide, 4 an output (a file, stdout) cannot be written, 130 stopped\n"
                    "by Ctrl+C (143 by SIGTERM, 129 by SIGHUP, 131 by Ctrl+\\ while playing live): what was\n"
                    "rendered is kept as a complete file."};
}

// The options themselves come from PlayOptionTable; the result carries the parsed PlayOptions
// together with any exit code.
PlayCommandLine ParsePlayCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  PlayCommandLine result = host::options::ParseCommandLine(PlayProgram(), PlayOptionTable(), argc, argv, out, err);
  // Checked only when the parser has set no exit code of its own. A playlist alone counts as a
  // module given, so --playlist LIST with no FILE passes.
  if (!result.exitCode && result.options.modules.empty() && !result.options.playlist) {
    err << "virdanix-play: no module given\nRun with --help for more information.\n";
    // A missing module is a usage error like any bad command line, reported in one message that
    // points to --help.
    result.exitCode = host::process::kExitUsage;
  }
  return result;
}

}  // namespace virdanix::player::start
