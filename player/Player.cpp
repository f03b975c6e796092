/*
 * PlayAll turns the command line into a list of modules, checks that the files and outputs asked
 * for fit together, and then takes one of three paths: printing each module's header (--info),
 * rendering each one to WAV (RenderAll), or playing them live (PlayAllLive). PlaylistEntry applies
 * one FILE#N rule to command-line names and playlist lines alike. OutputFor names each render's
 * output, and the clash checks, the existence checks and the render itself all use it, so the file
 * checked is the file written. Exit codes from several modules are combined with std::max, so the
 * worst one wins, but an interrupt is returned at once.
 */
#include "player/Player.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>

#include "host/process/EchoedText.h"
#include "host/process/ExitCodes.h"
#include "host/process/SameFile.h"
#include "host/process/Stdout.h"
#include "host/process/StopSignals.h"
#include "player/LivePlay.h"
#include "player/OutputNames.h"
#include "player/Playlist.h"
#include "player/Render.h"
#include "player/Song.h"
#include "player/Suspend.h"
#include "player/Terminal.h"
#include "platform/Utf8Names.h"

namespace virdanix::player {

namespace {

using host::process::kExitUnplayable;
using host::process::kExitUsage;
// Stopped by a signal: the program's exit code then names the signal.
constexpr int kExitInterrupted = host::process::ExitForSignal(SIGINT);

// --repeat counts passes beyond the first: repeat 2 asks for 3 passes.
uint32_t PassesAsked(const PlayOptions& options) { return 1 + options.repeat; }

// False, after saying why, when without --force an output would replace a file.
bool OutputsAllowed(const std::vector<std::filesystem::path>& outputs, bool force, std::ostream& err) {
  // Every output is checked rather than stopping at the first, so one run reports each existing
  // file.
  bool allowed = true;
  for (const std::filesystem::path& output : outputs) {
    if (!force && std::filesystem::is_regular_file(output)) {
      err << "virdanix-play: " << host::process::EscapedText(platform::Utf8Text(output)) << " exists; --force replaces it\n";
      allowed = false;
    }
  }
  return allowed;
}

// Every file the run reads and writes, the outputs as OutputFor names them.
std::vector<host::process::RunFile> RunFiles(const std::vector<ModuleEntry>& modules, const PlayOptions& options) {
  std::vector<host::process::RunFile> files;
  // Here the third field is false for the files read and true for the files written.
  for (const ModuleEntry& module : modules) files.push_back({"the module", module.path, false});
  if (options.playlist) files.push_back({"the playlist", *options.playlist, false});
  if (options.cardTrace) files.push_back({"--card-trace", *options.cardTrace, true});
  // The loop runs only with --wav. An output that OutputFor cannot name adds nothing here;
  // RenderAll reports that case. Standard output ("-") is not a file that can clash.
  for (size_t i = 0; options.wav && i < modules.size(); ++i) {
    const std::optional<std::filesystem::path> wav = OutputFor(*options.wav, modules[i], i, modules.size());
    if (wav && *wav != "-") files.push_back({"--wav", *wav, true});
  }
  return files;
}

unsigned SubsongOf(const ModuleEntry& entry, const PlayOptions& options) {
  // The entry's own sub-song wins over --subsong, which wins over 0: an entry "tron.mod#3" plays
  // sub-song 2 whatever --subsong says.
  return entry.subsong.value_or(options.subsong.value_or(0));
}

int RenderAll(const std::vector<ModuleEntry>& modules, const PlayOptions& options, std::ostream& err,
              const std::atomic<bool>& stop) {
  int code = 0;
  // stop is tested before each module, so Ctrl+C between modules ends the loop without preparing
  // the next one.
  for (size_t i = 0; i < modules.size() && !stop; ++i) {
    const std::optional<std::filesystem::path> wav = OutputFor(*options.wav, modules[i], i, modules.size());
    // An empty name arises only with several modules and a plain file name. It is a usage error
    // for the whole run, returned at once even after earlier modules have rendered.
    if (!wav) {
      err << "virdanix-play: with several files, --wav takes a folder or a name with %n or %f\n";
      return kExitUsage;
    }
    const std::unique_ptr<Song> song =
        PrepareSong(modules[i].path, PassesAsked(options), options.seconds, err, SubsongOf(modules[i], options), options.rules);
    // A module that cannot be read or measured raises the code to kExitUnplayable, and the
    // remaining modules still render.
    if (!song || !MeasureLength(*song, err, false)) {
      code = std::max(code, kExitUnplayable);
      continue;
    }
    std::vector<std::filesystem::path> outputs;
    if (*wav != "-") outputs.push_back(*wav);
    if (options.cardTrace) outputs.push_back(*options.cardTrace);
    // This runs after the song is prepared, so a refused output skips only this module.
    if (!OutputsAllowed(outputs, options.force, err)) {
      code = std::max(code, kExitUnplayable);
      continue;
    }
    const int result = RenderSong(*song, *wav, options, err, stop);
    // An interrupted render ends the run with its own code; any other result is only folded into
    // the worst code so far.
    if (result == kExitInterrupted) return result;
    code = std::max(code, result);
  }
  // A stop seen only at the loop's test, for example during the last module's preparation, is
  // still reported as an interrupt.
  return stop ? kExitInterrupted : code;
}

int PlayAllLive(const std::vector<ModuleEntry>& modules, const PlayOptions& options, std::ostream& err,
                const std::atomic<bool>& stop) {
  // Taken before the screen's library looks: Ctrl+Z is the play loop's to handle.
  SuspendKey suspend;
  // Raw keys are read only when stdin and stdout are both terminals; otherwise the terminal gets a
  // null key source.
  std::optional<RawTerminal> keys;
  if (::isatty(STDIN_FILENO) != 0 && ::isatty(STDOUT_FILENO) != 0) keys.emplace(STDIN_FILENO, std::getenv("TERM"));
  // The file number starts at 1 and is set again for each module below; the count is the whole
  // list's.
  LiveTerminal terminal{keys ? &*keys : nullptr, &suspend, 1, static_cast<unsigned>(modules.size())};
  // The settings are created once, outside the loop, so the same object is passed for every
  // module.
  LiveSettings settings;
  settings.gainDb = options.gainDb;
  settings.loop = options.loop;
  int code = 0;
  size_t i = 0;
  int direction = 1;  // a file that cannot be played is passed over in the direction the user went
  while (i < modules.size()) {
    const std::unique_ptr<Song> song =
        PrepareSong(modules[i].path, PassesAsked(options), options.seconds, err, SubsongOf(modules[i], options), options.rules);
    LiveEnd end = LiveEnd::kFailed;
    // An existing --card-trace file without --force ends the whole live run, not just this module,
    // and it is checked only once the song is prepared.
    if (song && options.cardTrace && !OutputsAllowed({*options.cardTrace}, options.force, err)) return kExitUnplayable;
    terminal.file = static_cast<unsigned>(i + 1);
    // A failed preparation skips this loop and leaves end at kFailed; sub-song ends replay the
    // same Song with the sub-song changed.
    while (song) {
      end = PlaySongLive(*song, options, settings, terminal, err, stop);
      // It ends so only when there is a sub-song to go to.
      if (end == LiveEnd::kNextSubsong) ++song->subsong;
      else if (end == LiveEnd::kPreviousSubsong) --song->subsong;
      else break;
    }
    if (end == LiveEnd::kStopped) return kExitInterrupted;
    if (end == LiveEnd::kHungUp) return host::process::ExitForSignal(host::process::kHangUpSignal);
    if (end == LiveEnd::kQuit) break;
    if (end == LiveEnd::kFailed) code = std::max(code, kExitUnplayable);
    // Steps back on kPrevious, or on a failure while the user was moving back, as long as this is
    // not the first file. At index 0, kPrevious replays the first file, and a failure there moves
    // forward.
    if (end == LiveEnd::kPrevious || (end == LiveEnd::kFailed && direction < 0 && i > 0)) {
      direction = -1;
      if (i > 0) --i;
      continue;
    }
    // Any end not handled above moves on to the next file, and the loop ends after the last one.
    direction = 1;
    ++i;
  }
  return code;
}

}  // namespace

ModuleEntry PlaylistEntry(const std::string& line, const std::filesystem::path& base) {
  // Relative names are joined to base; with the empty base used for command-line names they stay
  // as they are.
  const auto place = [&base](const std::string& name) {
    const std::filesystem::path path = platform::PathFromUtf8(name);
    return path.is_absolute() ? path : base / path;
  };
  // Only the text after the last '#' is considered: "a#b.mod" has "b.mod" after it, which is not
  // digits, so the whole line is the path.
  const size_t hash = line.rfind('#');
  const std::string number = hash == std::string::npos ? std::string() : line.substr(hash + 1);
  std::error_code error;
  // std::stoul is reached only for one to three digits, so it cannot throw or overflow. exists
  // takes an error_code, so an unreadable path counts as absent instead of throwing. Example:
  // "tron.mod#2", when no file has that whole name, gives tron.mod with sub-song 1.
  if (number.empty() || number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos ||
      std::stoul(number) == 0 || std::filesystem::exists(place(line), error)) {
    return {place(line), std::nullopt};
  }
  return {place(line.substr(0, hash)), static_cast<unsigned>(std::stoul(number) - 1)};
}

std::vector<ModuleEntry> ModuleList(const PlayOptions& options) {
  std::vector<ModuleEntry> modules;
  // Command-line modules go through the same '#' rule, with no base folder.
  for (const std::filesystem::path& path : options.modules) modules.push_back(PlaylistEntry(platform::Utf8Text(path), {}));
  if (options.playlist) {
    // Names from a pipe (`--playlist <(ls *.mod)`, named /dev/fd/N) are the current folder's.
    std::error_code error;
    const std::filesystem::path base =
        std::filesystem::is_regular_file(*options.playlist, error) ? options.playlist->parent_path() : std::filesystem::path();
    for (const std::string& line : PlaylistLines(*options.playlist)) {
      modules.push_back(PlaylistEntry(line, base));
    }
  }
  if (options.shuffle) {
    // Command-line and playlist entries are shuffled together, seeded afresh on each run.
    std::shuffle(modules.begin(), modules.end(), std::mt19937(std::random_device{}()));
  }
  return modules;
}

std::optional<std::filesystem::path> OutputFor(const std::string& wav, const ModuleEntry& module, size_t index,
                                               size_t count) {
  // The sub-song is written from 1: sub-song 1 (the second) of tron.mod gives the stem "tron-2".
  std::string stem = platform::Utf8Text(module.path.stem());
  if (module.subsong) stem += "-" + std::to_string(*module.subsong + 1);
  const bool pattern = wav.find("%n") != std::string::npos || wav.find("%f") != std::string::npos;
  std::error_code error;
  // A trailing '/' counts as a folder even when no such folder exists yet.
  const bool folder = std::filesystem::is_directory(platform::PathFromUtf8(wav), error) || (!wav.empty() && wav.back() == '/');
  // A pattern wins over a folder. Only %n and %f are replaced and any other '%' is kept:
  // "out/%n-%f.wav" for the third module, tron.mod, gives "out/3-tron.wav".
  if (pattern) {
    std::string name;
    for (size_t k = 0; k < wav.size(); ++k) {
      if (wav[k] == '%' && k + 1 < wav.size() && (wav[k + 1] == 'n' || wav[k + 1] == 'f')) {
        name += wav[k + 1] == 'n' ? std::to_string(index + 1) : stem;
        ++k;
      } else {
        name += wav[k];
      }
    }
    return platform::PathFromUtf8(name);
  }
  if (folder) return platform::PathFromUtf8(wav) / platform::PathFromUtf8(stem + ".wav");
  // A plain name, "-" included, fits a single module only. With several modules the result is
  // empty, and RenderAll reports that as a usage error.
  if (count == 1) return platform::PathFromUtf8(wav);
  return std::nullopt;
}

int PlayAll(const PlayOptions& options, std::ostream& out, std::ostream& err, const std::atomic<bool>& stop) {
  std::vector<ModuleEntry> modules;
  try {
    // ModuleList throws std::runtime_error when the playlist cannot be read or is refused; that
    // makes the run unplayable.
    modules = ModuleList(options);
  } catch (const std::runtime_error& error) {
    err << "virdanix-play: " << host::process::EscapedText(error.what()) << '\n';
    return kExitUnplayable;
  }
  if (modules.empty()) {
    err << "virdanix-play: no module to play\n";
    return kExitUsage;
  }
  // These usage checks come before --info, so they refuse such runs with --info too.
  if (modules.size() > 1 && options.wav && *options.wav == "-") {
    err << "virdanix-play: --wav - takes one file\n";
    return kExitUsage;
  }
  if (modules.size() > 1 && options.cardTrace) {
    err << "virdanix-play: --card-trace takes one file\n";
    return kExitUsage;
  }
  // --info measures each module with no time limit and prints the headers separated by a blank
  // line. A module that fails sets the code, and the rest are still printed.
  if (options.info) {
    int code = 0;
    for (size_t i = 0; i < modules.size(); ++i) {
      const std::unique_ptr<Song> song =
          PrepareSong(modules[i].path, PassesAsked(options), std::nullopt, err, SubsongOf(modules[i], options), options.rules);
      if (!song || !MeasureLength(*song, err)) {
        code = kExitUnplayable;
        continue;
      }
      out << (i > 0 ? "\n" : "") << HeaderText(*song, song->length.cardRate, song->length.activeVoices, true);
      if (options.verbosity == Verbosity::kVerbose) out << InstrumentsText(song->file.header);
      out << std::flush;
    }
    // Stdout is checked once, after every header; a failed write outranks unplayable modules.
    if (const std::string failure = host::process::StdoutFailure(out, "the modules' facts"); !failure.empty()) {
      err << "virdanix-play: " << failure << '\n';
      return host::process::kExitFailed;
    }
    return code;
  }
  if (options.wav) {
    // Outputs of different modules that collide are refused before any file is written.
    if (const auto colliding = CollidingOutputs(modules, *options.wav)) {
      err << "virdanix-play: " << *colliding << '\n';
      return kExitUsage;
    }
  }
  // RunFiles lists the --wav outputs too, so a render that would write over a module or the
  // playlist is refused here.
  if (const auto clash = host::process::ClashingFiles(RunFiles(modules, options))) {
    err << "virdanix-play: " << *clash << '\n';
    return kExitUsage;
  }
  if (options.wav) return RenderAll(modules, options, err, stop);
  return PlayAllLive(modules, options, err, stop);
}

}  // namespace virdanix::player
