#pragma once
// Where in its time each row of a song begins, over one pass: what the live player shows as the
// song's time after a seek (so that the time and the bar say where the song is, not how long it has
// played), and where a seek by time goes.
#include <cstdint>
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
  };

  std::vector<double> rows;  // by RowIndex(): seconds from the pass's start, or -1 where the pass never plays it
  double pass = 0;           // one pass's length

  // The first row of `position` the pass plays; none when it does not reach the position.
  std::optional<Place> StartOf(uint16_t position) const;
  // The row playing at `seconds` (the last one begun by then, 0 to the pass's length).
  Place At(double seconds) const;
  // The rows the pass plays before `seconds`: those a pass that begins there has played already.
  RowSet Before(double seconds) const;
};

// Measured over one pass of the sub-song within `bounds`, in virtual time on a machine of its own.
SongTimes MeasureSongTimes(const ModuleFolder& folder, const SubsongBounds& bounds);

}  // namespace virdanix::player
