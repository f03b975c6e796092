#pragma once
// The emulated PC with the intro's player on it and one module loaded, plus what the player watches:
// a handler chained after the replay's timer handler sees every interrupt's result, so a pass ends on
// the very tick that repeats a row, live or rendered. It touches no port: the card trace stays the
// replay's own.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "machine/Pc.h"
#include "machine/Timeline.h"
#include "machine/Time.h"
#include "music/Music.h"
#include "player/ModuleFolder.h"
#include "player/PassWatch.h"

namespace virdanix::player {

// Where a sub-song begins, and the rows of the passes found before it: other sub-songs' music, which
// a pass of this one does not go on into. Coming to one of them ends the pass as a repeat does, and
// the next pass begins at `start` again.
struct SubsongBounds {
  uint16_t start = 0;
  RowSet others;
};

class PlayMachine {
 public:
  PlayMachine(machine::Host& host, const ModuleFolder& folder, music::ReplayRules rules);

  // False (after one line on `err` naming `shownName`) when there is nothing to play. Loader warnings
  // go to `err` too unless `quiet`.
  bool Load(const std::string& shownName, std::ostream& err, bool quiet);

  // Starts the replay at the sub-song's beginning (the song's, by default), with the watch behind it.
  void Start(const SubsongBounds& bounds = {});
  void Stop() { music.StopReplay(); }

  // Plays from `row` of `position` on, the way a jump and a break do, and begins a new pass there, in
  // which the rows `before` count as played (so that it ends where the song's pass ends). Call it with
  // the CPU lock held when another thread runs the machine.
  void Seek(uint16_t position, uint16_t row = 0, const RowSet& before = {});

  // Under the CPU lock when live: passes completed since Start(), and when the last one ended.
  uint32_t PassesEnded() const { return passesEnded_; }
  const PassWatch& Watch() const { return watch_; }
  double SecondsPlayed() { return static_cast<double>(pc.timeline().Now() - start_) / machine::kTicksPerSecond; }
  // When the song begins, on the machine's timeline.
  machine::Ticks StartTime() const { return start_; }

  machine::Pc pc;
  const uint16_t gusBasePort;
  music::Music music;

 private:
  void BeforeReplay();
  void AfterReplay();
  void JumpTo(uint16_t position, uint16_t row = 0);

  const ModuleFolder& folder_;
  machine::FarPtr replayHandler_;
  PassWatch watch_;
  SubsongBounds bounds_;
  bool bounded_ = false;  // there are rows of other sub-songs
  uint32_t passesEnded_ = 0;
  machine::Ticks start_ = 0;
};

struct SongMeasure {
  double seconds = 0;
  bool cut = false;  // the passes had not ended at the longest pass the player plays
  double cardRate = 0;
  unsigned activeVoices = 0;
};

// How long `passes` passes of the module (of the sub-song within `bounds`) last, measured in virtual
// time on a machine of its own: only the replay's clock runs, the card's output is not rendered.
SongMeasure MeasurePasses(const ModuleFolder& folder, music::ReplayRules rules, uint32_t passes,
                          const SubsongBounds& bounds = {});

// The same on `machine`, just started (on a VirtualTimeHost attached to it), for at most `longest`
// seconds a pass; `afterEach` looks at the machine after every interrupt, with the seconds from the start.
SongMeasure MeasurePasses(PlayMachine& machine, uint32_t passes, double longest,
                          const std::function<void(double seconds)>& afterEach = nullptr);

// The longest pass the player plays when no length is given: a safety limit for songs whose rows are
// so slow that a pass never ends in reasonable time.
inline constexpr double kLongestPass = 600.0;

// How far the search for sub-songs follows a pass beyond that limit, so that the rows a long pass
// reaches are not taken for other sub-songs' beginnings.
inline constexpr double kLongestSearchedPass = 4 * 3600.0;

}  // namespace virdanix::player
