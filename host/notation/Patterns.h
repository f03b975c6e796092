#pragma once
// The loaded module's patterns as the replay reads them from the emulated PC's memory, and their
// cells in tracker notation: note, instrument, effect ("C-2 01 A08").
#include <cstdint>
#include <string>
#include <vector>

#include "machine/Pc.h"
#include "music/ModuleInfo.h"

namespace virdanix::host::notation {

struct PatternCell {
  uint16_t period = 0;
  uint8_t instrument = 0;
  uint8_t command = 0;
  uint8_t parameter = 0;

  bool Empty() const { return period == 0 && instrument == 0 && command == 0 && parameter == 0; }
};

// Row `row` of pattern `pattern`, a cell per channel. Call it with the CPU lock held when another
// thread runs the machine.
std::vector<PatternCell> ReadPatternRow(machine::Pc& pc, const music::ModuleInfo& module, uint8_t pattern, uint16_t row);

// "C-2" for period 428, the nearest note for a period between notes, "---" for none.
std::string NoteName(uint16_t period);

// "C-2 01 A08"; an empty field as dots ("--- .. ...").
std::string CellText(const PatternCell& cell);

}  // namespace virdanix::host::notation
