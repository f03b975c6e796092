#include "player/SongTimes.h"

#include <ostream>

#include "machine/VirtualTimeHost.h"
#include "music/ModuleInfo.h"
#include "player/Progress.h"

namespace virdanix::player {

std::optional<SongTimes::Place> SongTimes::StartOf(uint16_t position) const {
  std::optional<Place> first;
  for (uint16_t row = 0; row < music::kRowsPerPattern; ++row) {
    const double at = rows[RowIndex(position, row)];
    if (at >= 0 && (!first || at < first->seconds)) first = Place{position, row, at};
  }
  return first;
}

SongTimes::Place SongTimes::At(double seconds) const {
  Place place;
  for (uint16_t position = 0; position < music::kOrderCount; ++position) {
    for (uint16_t row = 0; row < music::kRowsPerPattern; ++row) {
      const double at = rows[RowIndex(position, row)];
      if (at >= 0 && at <= seconds && at >= place.seconds) place = {position, row, at};
    }
  }
  return place;
}

RowSet SongTimes::Before(double seconds) const {
  RowSet before;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] >= 0 && rows[i] < seconds) before.set(i);
  }
  return before;
}

SongTimes MeasureSongTimes(const ModuleFolder& folder, const SubsongBounds& bounds) {
  SongTimes times;
  times.rows.assign(size_t{music::kOrderCount} * music::kRowsPerPattern, -1.0);
  machine::VirtualTimeHost host;
  PlayMachine machine(host, folder);
  host.Attach(machine.pc);
  std::ostream quiet(nullptr);
  if (!machine.Load("", quiet, true)) return times;
  machine.Start(bounds);
  // A row begins with the interrupt that reads it.
  times.pass = MeasurePasses(machine, 1, [&](double seconds) {
                 const SongPlace place = PlaceOf(machine.music.State());
                 double& at = times.rows[RowIndex(place.orderPosition, place.row)];
                 if (place.started && at < 0) at = seconds;
               }).seconds;
  return times;
}

}  // namespace virdanix::player
