#include "player/PassWatch.h"

#include <algorithm>

#include "music/RowProcessing.h"

namespace virdanix::player {

uint16_t PassWatch::PositionOf(const music::ReplayState& state) {
  return std::min<uint16_t>(state.song.lastPlayedPosition, music::kOrderCount - 1);
}

uint16_t PassWatch::RowOf(const music::ReplayState& state) { return state.song.lastRow % music::kRowsPerPattern; }

size_t PassWatch::NextRow(const music::ReplayState& state) {
  if (state.song.PatternRow < music::kRowsPerPattern) return RowIndex(PositionOf(state), state.song.PatternRow);
  // The replay's own step to the next pattern, on a copy, so that its restart rule is the one used.
  music::ReplayState next = state;
  music::StartNextPattern(next);
  return RowIndex(PositionOf(next), next.song.PatternRow);
}

bool PassWatch::RowRepeats(const music::ReplayState& state) {
  const music::SongVariables& song = state.song;
  if (song.rowsRead == rowsRead_) return false;
  rowsRead_ = song.rowsRead;
  const uint16_t position = std::min<uint16_t>(song.lastRowPosition, music::kOrderCount - 1);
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
