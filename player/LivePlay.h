#pragma once
// A module played live to the sound device, with the keys of a terminal player when there is one.
#include <atomic>
#include <cstdint>
#include <iosfwd>

#include "player/PlayOptions.h"
#include "player/Song.h"
#include "player/Terminal.h"

namespace virdanix::play {

// What the listener set, kept from one file to the next.
struct LiveSettings {
  double gainDb = 0;
  uint32_t mutedChannels = 0;  // bit n for channel n + 1
};

enum class LiveEnd { kFinished, kQuit, kNext, kPrevious, kStopped, kFailed };

// Measures the song's length once its sound has started. `terminal` is null when stdin or stdout is not a terminal: then it plays with a plain progress line.
LiveEnd PlaySongLive(Song& song, const PlayOptions& options, LiveSettings& settings, RawTerminal* terminal,
                     std::ostream& err, const std::atomic<bool>& stop);

// The keys, one a line, as `--help` and the h key show them.
extern const char* const kLiveKeysHelp;

}  // namespace virdanix::play
