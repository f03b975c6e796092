#include "PlayCommandLine.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

#include "host/CliFailure.h"

namespace virdanix::play {

PlayCommandLine ParsePlayCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{
      "virdanix-play: plays a MOD module (31 instruments with M.K., FLT4, 6CHN, 8CHN or OCTA, or 15\n"
      "instruments) through the intro's player on the emulated sound card.\n"
      "Live it plays to the sound device with a progress line; Ctrl+C stops it.",
      "virdanix-play"};
  app.failure_message(host::CliFailureLine);
  app.set_version_flag("--version", std::string("virdanix-play ") + VIRDANIX_VERSION);
  app.footer(
      "Length: one pass of the song (until it first goes back to its restart position), at most 10\n"
      "minutes for songs that loop by their own jumps, or --seconds S.\n"
      "Exit codes: 0 played, 1 the module cannot be read or played, 2 bad command line, 4 an output\n"
      "file cannot be written.");

  std::string module, wav, cardTrace;
  double seconds = 0;
  app.add_option("FILE", module, "The module to play")->required()->type_name("FILE.mod");
  CLI::Option* wavOption =
      app.add_option("--wav", wav, "Render into a WAV file in virtual time instead of playing live")
          ->type_name("OUT.wav");
  CLI::Option* secondsOption =
      app.add_option("--seconds", seconds, "Play S seconds instead of one pass of the song")
          ->type_name("S")
          ->check(CLI::Range(0.001, 86400.0));
  CLI::Option* traceOption =
      app.add_option("--card-trace", cardTrace, "Write every sound-card register access to FILE")
          ->type_name("FILE");

  PlayCommandLine result;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error, out, err);
    result.exitCode = code == 0 ? 0 : 2;
    return result;
  }
  result.options.module = module;
  if (*wavOption) result.options.wav = wav;
  if (*secondsOption) result.options.seconds = seconds;
  if (*traceOption) result.options.cardTrace = cardTrace;
  return result;
}

}  // namespace virdanix::play
