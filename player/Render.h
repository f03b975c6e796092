#pragma once
// A module rendered into a WAV file in virtual time, as fast as the machine runs.
#include <atomic>
#include <filesystem>
#include <iosfwd>

#include "player/PlayOptions.h"
#include "player/Song.h"

namespace virdanix::player {

// Returns the exit code: 0 rendered, 1 nothing to play, 4 an output cannot be written, 130 stopped by
// `stop` (Ctrl+C), with what was rendered kept as a complete file.
int RenderSong(const Song& song, const std::filesystem::path& wav, const PlayOptions& options, std::ostream& err,
               const std::atomic<bool>& stop);

}  // namespace virdanix::player
