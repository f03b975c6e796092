/*
 * Runs the sub-song once on a machine of its own, in virtual time with its messages discarded, and
 * records for each order position the time of the first interrupt at which the replay reports that
 * position. StartOf and Before then answer from that table alone.
 */
#include "player/PositionTimes.h"

#include <ostream>

#include "machine/VirtualTimeHost.h"
#include "music/ModuleInfo.h"
#include "player/Progress.h"

namespace virdanix::player {

double PositionTimes::StartOf(uint16_t position) const {
  // A position beyond the table, or one never reached (-1), gives 0.
  return position < starts.size() && starts[position] >= 0 ? starts[position] : 0.0;
}

RowSet PositionTimes::Before(uint16_t position) const {
  RowSet rows;
  const double start = StartOf(position);
  for (uint16_t p = 0; p < starts.size(); ++p) {
    // "Before" means earlier in time, not in order: after a jump back, a position later in the
    // order table can start before `position` and its rows are included.
    if (starts[p] < 0 || starts[p] >= start) continue;
    for (uint16_t row = 0; row < music::kRowsPerPattern; ++row) rows.set(RowIndex(p, row));
  }
  return rows;
}

PositionTimes MeasurePositionTimes(const ModuleFolder& folder, const SubsongBounds& bounds) {
  PositionTimes times;
  times.starts.assign(music::kOrderCount, -1.0);
  machine::VirtualTimeHost host;
  PlayMachine machine(host, folder);
  host.Attach(machine.pc);
  std::ostream quiet(nullptr);
  // If loading fails, every start stays -1 and the pass stays 0.
  if (!machine.Load("", quiet, true)) return times;
  machine.Start(bounds);
  // A position begins with the interrupt that reads its first row.
  times.pass = MeasurePasses(machine, 1, [&](double seconds) {
                 const SongPlace place = PlaceOf(machine.music.State());
                 // Only the first time a position is seen is kept; later visits do not move it.
                 if (place.started && times.starts[place.orderPosition] < 0) times.starts[place.orderPosition] = seconds;
               }).seconds;
  return times;
}

}  // namespace virdanix::player
