#include "player/PassWatch.h"

#include <algorithm>

#include "music/RowProcessing.h"

namespace virdanix::player {

uint16_t PassWatch::PositionOf(const music::ReplayState& state) {
  return std::min<uint16_t>(state.song.lastRowPosition, music::kOrderCount - 1);
}

namespace {
// The position whose pattern the next row comes from (tracker rules take it at the end of the row
// before, while that row still plays).
uint16_t LoadedPosition(const music::ReplayState& state) {
  return std::min<uint16_t>(state.song.lastPlayedPosition, music::kOrderCount - 1);
}
}  // namespace

uint16_t PassWatch::RowOf(const music::ReplayState& state) { return state.song.lastRow % music::kRowsPerPattern; }

size_t PassWatch::NextRow(const music::ReplayState& state) {
  if (state.song.PatternRow < music::kRowsPerPattern) return RowIndex(LoadedPosition(state), state.song.PatternRow);
  // The replay's own step to the next pattern, on a copy, so that its restart rule is the one used.
  music::ReplayState next = state;
  music::StartNextPattern(next);
  return RowIndex(LoadedPosition(next), next.song.PatternRow);
}

bool PassWatch::RowRepeats(const music::ReplayState& state) {
  const music::SongVariables& song = state.song;
  if (song.rowsRead == rowsRead_) return false;
  rowsRead_ = song.rowsRead;
  const uint16_t position = PositionOf(state);
  const size_t row = RowIndex(position, RowOf(state));
  const bool repeats = played_.test(row);
  if (repeats) played_.reset();
  played_.set(row);
  reached_.set(row);
  // A pattern loop that goes back plays its rows again within the pass.
  if (song.loopJumps != loopJumps_) {
    loopJumps_ = song.loopJumps;
    for (uint16_t r = song.loopJumpRow; r < music::kRowsPerPattern; ++r) played_.reset(RowIndex(position, r));
  }
  return repeats;
}

}  // namespace virdanix::player
