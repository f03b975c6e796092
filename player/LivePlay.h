#pragma once
// A module played live to the sound device, with the keys of a terminal player when there is one.
#include <atomic>
#include <cstdint>
#include <iosfwd>

#include "player/PlayOptions.h"
#include "player/Song.h"
#include "player/Terminal.h"

namespace virdanix::player {

// What the listener set, kept from one file to the next.
struct LiveSettings {
  double gainDb = 0;
  uint32_t mutedChannels = 0;  // bit n for channel n + 1
};

enum class LiveEnd { kFinished, kQuit, kNext, kPrevious, kNextSubsong, kPreviousSubsong, kStopped, kFailed };

// Plays the sub-song `song.subsong`, measuring its length once its sound has started where it can.
// `terminal` (the keys) is null when stdin or stdout is not a terminal. On a terminal stderr shows the
// live screen, or a plain progress line where it cannot draw one or every part of it is turned off.
// kNextSubsong and kPreviousSubsong come only when there is such a sub-song.
LiveEnd PlaySongLive(Song& song, const PlayOptions& options, LiveSettings& settings, RawTerminal* terminal,
                     std::ostream& err, const std::atomic<bool>& stop);

}  // namespace virdanix::player
