#include "player/Subsongs.h"

#include <algorithm>
#include <ostream>

#include "machine/VirtualTimeHost.h"
#include "player/Patterns.h"

namespace virdanix::play {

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

std::vector<Subsong> FindSubsongs(const ModuleFolder& folder) {
  // The module's patterns, to tell empty passes by; the passes run on machines of their own.
  machine::VirtualTimeHost host;
  PlayMachine patterns(host, folder);
  std::ostream quiet(nullptr);
  if (!patterns.Load("", quiet, true)) return {};
  const uint16_t songLength = std::min<uint16_t>(patterns.music.State().module.SongLength, music::kOrderCount);

  std::vector<Subsong> subsongs;
  SubsongBounds bounds;
  for (;;) {
    RowSet pass;
    const SongMeasure length = MeasurePasses(folder, 1, bounds, &pass);
    if (subsongs.empty() || AnyRowHoldsSomething(patterns, pass)) subsongs.push_back({bounds, length});
    bounds.others |= pass;
    bounds.others.set(RowIndex(bounds.start, 0));  // a pass that read nothing still counts its start as reached
    uint16_t next = 0;
    while (next < songLength && PositionReached(bounds.others, next)) ++next;
    if (next == songLength) return subsongs;
    bounds.start = next;
  }
}

}  // namespace virdanix::play
