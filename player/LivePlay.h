#pragma once
// A module played live to the sound device, with the keys of a terminal player when there is one.
#include <atomic>
#include <cstdint>
#include <iosfwd>

#include "player/PlayOptions.h"
#include "player/Song.h"
#include "player/Suspend.h"
#include "player/Terminal.h"

namespace virdanix::player {

// What the listener set, kept from one file to the next.
struct LiveSettings {
  double gainDb = 0;
  uint32_t mutedChannels = 0;  // bit n for channel n + 1
  bool loop = false;           // passes without end
  bool noDeviceSaid = false;   // that there is no sound device: once a run
};

// The terminal the player plays on, and where the song stands in the list.
struct LiveTerminal {
  RawTerminal* keys = nullptr;  // null when stdin or stdout is not a terminal
  SuspendKey* suspend = nullptr;
  unsigned file = 1;  // from 1
  unsigned files = 1;
};

enum class LiveEnd { kFinished, kQuit, kNext, kPrevious, kNextSubsong, kPreviousSubsong, kStopped, kHungUp, kFailed };

// Plays the sub-song `song.subsong`, measuring its length once its sound has started where it can.
// On a terminal stderr shows the live screen, or a plain progress line where it cannot draw one or
// every part of it is turned off, while the player is the terminal's foreground job. kNextSubsong
// and kPreviousSubsong come only when there is such a sub-song; kHungUp when the keys' terminal
// has gone.
LiveEnd PlaySongLive(Song& song, const PlayOptions& options, LiveSettings& settings, const LiveTerminal& terminal,
                     std::ostream& err, const std::atomic<bool>& stop);

}  // namespace virdanix::player
