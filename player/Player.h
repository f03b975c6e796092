#pragma once
// virdanix-play's work once its command line is read: the list of files, then for each its header,
// a rendering or live play.
#include <atomic>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "player/PlayOptions.h"

namespace virdanix::player {

// The exit code: 0 all played, 1 a file could not be read or played (the others still are), 2 the
// files or outputs asked for do not fit together, 4 an output could not be written, 130 Ctrl+C.
int PlayAll(const PlayOptions& options, std::ostream& out, std::ostream& err, const std::atomic<bool>& stop);

// A module to play, and the sub-song (from 0) its playlist entry names.
struct ModuleEntry {
  std::filesystem::path path;
  std::optional<unsigned> subsong;

  bool operator==(const ModuleEntry&) const = default;
};

// The modules named on the command line and in the playlist, in order. Throws std::runtime_error
// when the playlist cannot be read.
std::vector<ModuleEntry> ModuleList(const PlayOptions& options);

// One line of a playlist or a module named on the command line: a path, relative to `base` (the
// playlist's folder; none on the command line) unless absolute; FILE#N names sub-song N (from 1) of
// FILE, unless the whole line names a file that exists.
ModuleEntry PlaylistEntry(const std::string& line, const std::filesystem::path& base);

// Where module `index` (from 0) of `count` is rendered: with one module `wav` itself (or a file named
// after the module inside it when it is a folder); with several a folder, or a pattern in which %n is
// the number (from 1) and %f the module's name without its extension. An entry that names a sub-song
// has it after the module's name ("tron-2.wav"). Empty when `wav` fits neither.
std::optional<std::filesystem::path> OutputFor(const std::string& wav, const ModuleEntry& module, size_t index,
                                               size_t count);

}  // namespace virdanix::player
