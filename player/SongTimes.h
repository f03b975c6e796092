#pragma once
// Where in its time each row of a song begins, over one pass: what the live player shows as the
// song's time after a seek (so that the time and the bar say where the song is, not how long it has
// played), and where a seek by time goes.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <optional>
#include <vector>

#include "player/ModuleFolder.h"
#include "player/PassWatch.h"
#include "player/PlayMachine.h"

namespace virdanix::player {

struct SongTimes {
  struct Place {
    uint16_t position = 0;
    uint16_t row = 0;
    double seconds = 0;  // from the pass's start
    // The speed and tempo the pass plays the row at, which a seek sets as it goes there.
    uint16_t speed = 0;
    uint32_t tickStep = 0;
  };

  std::vector<Place> rows;  // by RowIndex(); seconds -1 where the pass never plays the row
  double pass = 0;           // one pass's length

  // The first row of `position` the pass plays; none when it does not reach the position.
  std::optional<Place> StartOf(uint16_t position) const;
  // The row playing at `seconds` (the last one begun by then, 0 to the pass's length).
  Place At(double seconds) const;
  // The rows the pass plays before `seconds`: those a pass that begins there has played already.
  RowSet Before(double seconds) const;
};

// Plays from `to` on as the pass does there: at its speed and tempo, and with the pass ending where
// the song's pass ends. Under the CPU lock when another thread runs the machine.
void SeekTo(PlayMachine& machine, const SongTimes& times, const SongTimes::Place& to);

// Measured over one pass of the sub-song within `bounds`, in virtual time on a machine of its own.
SongTimes MeasureSongTimes(const ModuleFolder& folder, music::ReplayRules rules, const SubsongBounds& bounds);

// Where a song asked to begin `start` seconds into its pass, or at order `position`, begins: the row
// the pass plays then, or the position's first row in it. Empty, after one line on `err` naming
// `name`, when the pass does not get there.
std::optional<SongTimes::Place> BeginningAsked(const SongTimes& times, std::optional<double> start,
                                               std::optional<unsigned> position, const std::string& name,
                                               std::ostream& err);

}  // namespace virdanix::player
