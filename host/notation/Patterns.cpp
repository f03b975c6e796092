/*
 * Decodes rows of the module's patterns straight from the emulated PC's memory and renders cells
 * as fixed-width tracker text; NoteName picks the nearest entry in the finetune-0 period row, and
 * CellText joins it with the instrument and effect fields.
 */
#include "host/notation/Patterns.h"

#include <cstdio>
#include <cstdlib>

#include "music/PeriodTables.h"

namespace virdanix::host::notation {

std::vector<PatternCell> ReadPatternRow(machine::Pc& pc, const music::ModuleInfo& module, uint8_t pattern,
                                        uint16_t row) {
  std::vector<PatternCell> cells(module.ChannelCount);
  if (!module.PatternMemory) return cells;
  const uint32_t rowBytes = uint32_t{module.ChannelCount} * music::kCellBytes;
  // Row numbers wrap modulo kRowsPerPattern, and each pattern takes kRowsPerPattern rows of
  // rowBytes.
  const uint32_t first = (uint32_t{pattern} * music::kRowsPerPattern + row % music::kRowsPerPattern) * rowBytes;
  for (uint16_t n = 0; n < module.ChannelCount; ++n) {
    uint8_t b[music::kCellBytes];
    for (uint32_t i = 0; i < music::kCellBytes; ++i) {
      const uint32_t at = first + n * music::kCellBytes + i;
      // The offset is split as a real-mode address: byte 0x123 is read at segment +0x12, offset 3,
      // so data past 64 KiB stays reachable.
      b[i] = pc.Read8({static_cast<uint16_t>(*module.PatternMemory + (at >> 4)), static_cast<uint16_t>(at & 0xFu)});
    }
    // The period is b[0]'s low nibble and b[1]; the instrument joins the high nibbles of b[0] and
    // b[2]; the command is b[2]'s low nibble.
    cells[n] = {static_cast<uint16_t>(((b[0] & 0x0Fu) << 8) | b[1]), static_cast<uint8_t>((b[0] & 0xF0u) | (b[2] >> 4)),
                static_cast<uint8_t>(b[2] & 0x0Fu), b[3]};
  }
  return cells;
}

std::string NoteName(uint16_t period) {
  if (period == 0) return "---";
  static constexpr const char* kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
  const music::PeriodRow& periods = music::FinetunePeriodTable[0];
  size_t nearest = 0;
  for (size_t n = 1; n < periods.size(); ++n) {
    if (std::abs(periods[n] - period) < std::abs(periods[nearest] - period)) nearest = n;
  }
  // Index 13 gives "C#2": names repeat every 12 entries, and octaves are counted from 1.
  return kNames[nearest % 12] + std::to_string(nearest / 12 + 1);
}

std::string CellText(const PatternCell& cell) {
  char instrument[8] = "..";
  if (cell.instrument > 99) std::snprintf(instrument, sizeof instrument, "??");  // only a damaged cell
  if (cell.instrument != 0 && cell.instrument <= 99) {
    std::snprintf(instrument, sizeof instrument, "%02u", unsigned{cell.instrument});
  }
  char effect[8] = "...";
  if (cell.command != 0 || cell.parameter != 0) {
    std::snprintf(effect, sizeof effect, "%X%02X", unsigned{cell.command}, unsigned{cell.parameter});
  }
  return NoteName(cell.period) + ' ' + instrument + ' ' + effect;
}

}  // namespace virdanix::host::notation
