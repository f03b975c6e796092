/*
 * Keeps the shown song time as the seconds played plus offset_, and moves offset_ whenever a seek
 * or a looped pass end moves the song. Look must run each frame before seeks, because seeks read
 * the place_ and played_ it stores. Seeks with known row times go through player::SeekTo; without
 * them, only machine.Seek moves the song.
 */
#include "player/SongClock.h"

#include <algorithm>

namespace virdanix::player {

void SongClock::Look(const PlayMachine& machine, const SongPlace& place, double played, bool loop) {
  place_ = place;
  played_ = played;
  if (place.started && place.orderPosition == seeking_) seeking_ = -1;
  // When looping, each newly ended pass realigns the time to the start time of the position now
  // playing.
  if (loop && times_ && machine.PassesEnded() > passesSeen_) {
    const std::optional<SongTimes::Place> start = times_->StartOf(place.orderPosition);
    offset_ = (start ? start->seconds : 0.0) - played;
  }
  passesSeen_ = machine.PassesEnded();
}

void SongClock::SeekPosition(PlayMachine& machine, int step, bool loop) {
  // From position 5 with 7 still pending, a step of +1 targets 8, clamped to the song's last
  // order.
  const int from = seeking_ >= 0 ? seeking_ : place_.orderPosition;
  const auto target =
      static_cast<uint16_t>(std::clamp<int>(from + step, 0, std::max<int>(place_.songLength - 1, 0)));
  seeking_ = target;
  const std::optional<SongTimes::Place> start = times_ ? times_->StartOf(target) : std::nullopt;
  if (start) {
    SeekTo(machine, *start, loop);
  } else {
    machine.Seek(target);  // where the pass does not go: its time is not known
  }
}

void SongClock::SeekTime(PlayMachine& machine, double seconds, bool loop) {
  if (!times_) return;
  const double passStart = Seconds() - PassesBefore(machine, loop) * times_->pass;
  SeekTo(machine, times_->At(std::clamp(passStart + seconds, 0.0, times_->pass)), loop);
  seeking_ = -1;
}

double SongClock::PassesBefore(const PlayMachine& machine, bool loop) const {
  // With 3 passes asked and 5 ended, min(5, 2) gives 2 whole passes added to the time.
  return loop ? 0.0 : std::min(machine.PassesEnded(), std::max(passes_, 1u) - 1);
}

void SongClock::SeekTo(PlayMachine& machine, const SongTimes::Place& to, bool loop) {
  player::SeekTo(machine, *times_, to);
  offset_ = to.seconds + PassesBefore(machine, loop) * times_->pass - played_;
}

}  // namespace virdanix::player
