/*
 * Records when each row of a song's one pass begins, and turns a time or an order position into a
 * place to seek to. MeasureSongTimes plays the pass in virtual time on a machine of its own and
 * stores each row's first start with its speed and tick step. Rows never played keep seconds -1,
 * and every lookup skips them. BeginningAsked picks a Place through At or StartOf, and SeekTo
 * moves a machine there with Before's rows counted as already played.
 */
#include "player/SongTimes.h"

#include <ostream>

#include "machine/VirtualTimeHost.h"
#include "music/ModuleInfo.h"
#include "host/process/EchoedText.h"
#include "player/Progress.h"

namespace virdanix::player {

// Returns the earliest-begun row, not row 0: a pass that enters the position mid-pattern starts
// there.
std::optional<SongTimes::Place> SongTimes::StartOf(uint16_t position) const {
  std::optional<Place> first;
  for (uint16_t row = 0; row < music::kRowsPerPattern; ++row) {
    const Place& place = rows[RowIndex(position, row)];
    if (place.seconds >= 0 && (!first || place.seconds < first->seconds)) first = place;
  }
  return first;
}

// Returns the latest start at or before seconds. For example, starts 0, 0.12 and 0.24 with seconds
// 0.2 give the 0.12 row. A time earlier than every start gives the first row, and a table with no
// played row gives a default Place.
SongTimes::Place SongTimes::At(double seconds) const {
  std::optional<Place> found, first;
  for (const Place& place : rows) {
    if (place.seconds < 0) continue;
    if (place.seconds <= seconds && (!found || place.seconds > found->seconds)) found = place;
    if (!first || place.seconds < first->seconds) first = place;
  }
  return found ? *found : first.value_or(Place{});
}

void SeekTo(PlayMachine& machine, const SongTimes& times, const SongTimes::Place& to) {
  machine.Seek(to.position, to.row, times.Before(to.seconds));
  music::ReplayState& state = machine.music.State();
  state.song.Speed = to.speed;
  state.clock.TickStep = to.tickStep;
}

// Strictly before: a row that begins exactly at seconds is not in the set.
RowSet SongTimes::Before(double seconds) const {
  RowSet before;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].seconds >= 0 && rows[i].seconds < seconds) before.set(i);
  }
  return before;
}

SongTimes MeasureSongTimes(const ModuleFolder& folder, music::ReplayRules rules, const SubsongBounds& bounds) {
  SongTimes times;
  times.rows.assign(size_t{music::kOrderCount} * music::kRowsPerPattern, SongTimes::Place{0, 0, -1.0});
  machine::VirtualTimeHost host;
  PlayMachine machine(host, folder, rules);
  host.Attach(machine.pc);
  std::ostream quiet(nullptr);
  if (!machine.Load("", quiet, true)) return times;
  machine.Start(bounds);
  // A row begins with the interrupt that reads it.
  times.pass = MeasurePasses(machine, 1, kLongestPass, [&](double seconds) {
                 const music::ReplayState& state = machine.music.State();
                 const SongPlace place = PlaceOf(state);
                 SongTimes::Place& row = times.rows[RowIndex(place.orderPosition, place.row)];
                 // Only a row's first start is kept, and nothing is recorded before the song has
                 // started.
                 if (place.started && row.seconds < 0) {
                   row = {place.orderPosition, place.row, seconds, state.song.Speed, state.clock.TickStep};
                 }
               }).seconds;
  return times;
}


std::optional<SongTimes::Place> BeginningAsked(const SongTimes& times, std::optional<double> start,
                                               std::optional<unsigned> position, const std::string& name,
                                               std::ostream& err) {
  if (start) {
    // A start equal to the pass's length is refused too.
    if (*start < times.pass) return times.At(*start);
    err << "virdanix-play: " << host::process::EscapedText(name) << " lasts " << TimeText(times.pass, true)
        << "; it cannot begin at " << TimeText(*start, true) << '\n';
    return std::nullopt;
  }
  const std::optional<SongTimes::Place> first =
      position && *position < music::kOrderCount ? times.StartOf(static_cast<uint16_t>(*position)) : std::nullopt;
  if (!first) {
    err << "virdanix-play: " << host::process::EscapedText(name) << ": the song does not play order position "
        << position.value_or(0) << '\n';
  }
  return first;
}

}  // namespace virdanix::player
