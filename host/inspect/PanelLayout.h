#pragma once
// The inspector's panel as a grid of character cells, each a code page 437 character in a colour on
// a colour, plus the DAC's 256 colours in a strip at its foot. Laid out from a snapshot alone, so
// that the window, the video and a test all see the same panel.
#include <array>
#include <cstdint>

#include "host/inspect/Snapshot.h"

namespace virdanix::host::inspect {

inline constexpr int kPanelColumns = 56;
inline constexpr int kPanelTextRows = 47;
inline constexpr int kDacRows = 4;  // text rows the DAC strip takes, 64 colours a row
inline constexpr int kPanelRows = kPanelTextRows + kDacRows;

struct Cell {
  uint8_t character = ' ';
  uint32_t ink = 0;    // 0xRRGGBB
  uint32_t paper = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct PanelLayout {
  std::array<Cell, kPanelColumns * kPanelTextRows> cells{};
  std::array<uint32_t, 256> dac{};  // 0xRRGGBB
  // The voices the voice rows were laid out from, as the rows show them (the position as the cell its
  // block is in): a row whose voice shows the same is left as it is.
  std::array<VoiceFacts, 32> voices{};
  bool voicesLaidOut = false;

  Cell& At(int column, int row) { return cells[static_cast<size_t>(row * kPanelColumns + column)]; }
  const Cell& At(int column, int row) const { return cells[static_cast<size_t>(row * kPanelColumns + column)]; }
};

inline constexpr uint32_t kPanelPaper = 0x0C1420;

// Lays `layout` out anew for `snapshot`; what it held is only a guide to what need not be done again.
void LayOut(const Snapshot& snapshot, PanelLayout& layout);

}  // namespace virdanix::host::inspect
