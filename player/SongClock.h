#pragma once
// The song's time as the live player shows it, and its seeks: the time played, moved by each seek to
// where the song then is (from the times of its rows, where they are known), so that the time and the
// bar say where the song is. A seek begins a new pass that still ends where the song's pass ends.
#include <cstdint>
#include <optional>

#include "player/PlayMachine.h"
#include "player/Progress.h"
#include "player/SongTimes.h"

namespace virdanix::player {

class SongClock {
 public:
  // `times` are unknown when the length was given (the time is then the time played); `passes` are
  // those asked for; the song began `begun` seconds into its pass.
  SongClock(std::optional<SongTimes> times, uint32_t passes, double begun = 0)
      : times_(std::move(times)), passes_(passes), offset_(begun) {}

  // The rest under the CPU lock. Looks at the machine after it has played to `played` seconds,
  // standing at `place`: looping, the time goes round with the song at each pass's end.
  void Look(const PlayMachine& machine, const SongPlace& place, double played, bool loop);
  double Seconds() const { return played_ + offset_; }

  // `step` order positions on (back when negative), counted from a position asked for before that
  // the replay has not got to yet.
  void SeekPosition(PlayMachine& machine, int step, bool loop);
  // `seconds` on (back when negative), within the pass.
  void SeekTime(PlayMachine& machine, double seconds, bool loop);

 private:
  void SeekTo(PlayMachine& machine, const SongTimes::Place& to, bool loop);
  // The passes of those asked for that ended before the one playing (none counted when looping).
  double PassesBefore(const PlayMachine& machine, bool loop) const;

  std::optional<SongTimes> times_;
  uint32_t passes_;
  double offset_;  // the song's time less the time played
  SongPlace place_;
  double played_ = 0;
  int seeking_ = -1;   // the position asked for, until the replay plays it
  uint32_t passesSeen_ = 0;
};

}  // namespace virdanix::player
