#pragma once
// One pass of a song, as players measure song length: the pass ends when the replay comes back to a
// row it has already played in this pass with the same pattern loop counts. A row is its order
// position and its row number. A delayed row is read once (its repeats are not reads). The rows a
// pattern loop goes back to are played again with another count, so they are new to the pass, and
// a song that goes round loops of loops ends where the counts come round too.
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

#include "music/ModuleInfo.h"
#include "music/ReplayState.h"

namespace virdanix::player {

// A set of rows, by order position and row.
using RowSet = std::bitset<music::kOrderCount * music::kRowsPerPattern>;
constexpr size_t RowIndex(uint16_t position, uint16_t row) { return size_t{position} * music::kRowsPerPattern + row; }

class PassWatch {
 public:
  // Looks at the replay after an interrupt: true when the row it has just read (if any) was already
  // played in this pass. That row then begins the next pass.
  bool RowRepeats(const music::ReplayState& state);

  // Forgets the rows played: a new pass begins with the next row read (after a seek), with `before`
  // taken as played in it already (the rows a pass plays before the place sought).
  void Restart(const RowSet& before = {}) {
    played_ = before;
    playedInLoops_.clear();
  }

  // Every row read since the watch began, whatever the passes.
  const RowSet& Reached() const { return reached_; }

  // The order position and row read last; the position is that of the row playing, not the one a
  // jump or the pattern's end has chosen for later.
  static uint16_t PositionOf(const music::ReplayState& state);
  static uint16_t RowOf(const music::ReplayState& state);

  // Where the replay's next row comes from, as the next read will find it (a new pattern's first row,
  // after a jump or a break, included).
  static size_t NextRow(const music::ReplayState& state);

 private:
  // Every channel's pattern loop count.
  using LoopCounts = std::array<uint8_t, music::kMaxChannels>;
  static LoopCounts CountsOf(const music::ReplayState& state);

  RowSet played_;  // with no loop counting
  std::set<std::pair<size_t, LoopCounts>> playedInLoops_;
  RowSet reached_;
  uint32_t rowsRead_ = 0;
  LoopCounts counts_{};  // as they were before the interrupt looked at last
};

}  // namespace virdanix::player
