#include "player/Subsongs.h"

#include <algorithm>
#include <ostream>

#include "machine/VirtualTimeHost.h"
#include "host/notation/Patterns.h"

namespace virdanix::player {

using host::notation::PatternCell;
using host::notation::ReadPatternRow;

namespace {

bool PositionReached(const RowSet& rows, uint16_t position) {
  for (uint16_t row = 0; row < music::kRowsPerPattern; ++row) {
    if (rows.test(RowIndex(position, row))) return true;
  }
  return false;
}

bool AnyRowHoldsSomething(PlayMachine& machine, const RowSet& rows) {
  const music::ModuleInfo& module = machine.music.State().module;
  for (uint16_t position = 0; position < music::kOrderCount; ++position) {
    for (uint16_t row = 0; row < music::kRowsPerPattern; ++row) {
      if (!rows.test(RowIndex(position, row))) continue;
      const std::vector<PatternCell> cells = ReadPatternRow(machine.pc, module, module.OrderTable[position], row);
      if (std::any_of(cells.begin(), cells.end(), [](const PatternCell& cell) { return !cell.Empty(); })) return true;
    }
  }
  return false;
}

}  // namespace

std::vector<Subsong> FindSubsongs(const ModuleFolder& folder, music::ReplayRules rules, size_t most) {
  std::vector<Subsong> subsongs;
  SubsongBounds bounds;
  while (subsongs.size() < most) {
    // Each pass on a machine of its own, as the sub-song will be played: from the song's defaults.
    machine::VirtualTimeHost host;
    PlayMachine machine(host, folder, rules);
    host.Attach(machine.pc);
    std::ostream quiet(nullptr);
    if (!machine.Load("", quiet, true)) break;
    machine.Start(bounds);
    const SongMeasure length = MeasurePasses(machine, 1, kLongestPass);
    // The time limit ends the measure, not the pass: the rest of its rows are no other sub-song.
    if (length.cut) MeasurePasses(machine, 1, kLongestSearchedPass);
    const RowSet& pass = machine.Watch().Reached();
    if (subsongs.empty() || AnyRowHoldsSomething(machine, pass)) subsongs.push_back({bounds, length});
    bounds.others |= pass;
    bounds.others.set(RowIndex(bounds.start, 0));  // a pass that read nothing still counts its start as reached
    const uint16_t songLength = std::min<uint16_t>(machine.music.State().module.SongLength, music::kOrderCount);
    uint16_t next = 0;
    while (next < songLength && PositionReached(bounds.others, next)) ++next;
    if (next == songLength) break;
    bounds.start = next;
  }
  return subsongs;
}

}  // namespace virdanix::player
