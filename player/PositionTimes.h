#pragma once
// Where in its time each order position of a song begins: what the live player shows as the song's
// time after a seek, so that the time and the bar say where the song is and not how long it has
// played.
#include <cstdint>
#include <vector>

#include "player/ModuleFolder.h"
#include "player/PassWatch.h"
#include "player/PlayMachine.h"

namespace virdanix::player {

struct PositionTimes {
  std::vector<double> starts;  // by order position: seconds from the pass's start, or -1 where it never plays
  double pass = 0;             // one pass's length

  // The time of `position`'s first row in the pass; 0 for a position the pass does not reach.
  double StartOf(uint16_t position) const;
  // The rows of the positions the pass plays before `position`.
  RowSet Before(uint16_t position) const;
};

// Measured over one pass of the sub-song within `bounds`, in virtual time on a machine of its own.
PositionTimes MeasurePositionTimes(const ModuleFolder& folder, const SubsongBounds& bounds);

}  // namespace virdanix::player
