#include "player/PassWatch.h"

#include <algorithm>

#include "music/RowProcessing.h"

namespace virdanix::player {

uint16_t PassWatch::PositionOf(const music::ReplayState& state) {
  return std::min<uint16_t>(state.song.lastPlayedPosition, music::kOrderCount - 1);
}

uint16_t PassWatch::RowOf(const music::ReplayState& state) {
  // The row pointer stands one row past the row read last, counted from the first pattern.
  const uint32_t rowBytes = static_cast<uint32_t>(std::max<uint16_t>(state.module.ChannelCount, 1)) * music::kCellBytes;
  return static_cast<uint16_t>((state.song.RowPointer / rowBytes + music::kRowsPerPattern - 1) % music::kRowsPerPattern);
}

size_t PassWatch::NextRow(const music::ReplayState& state) {
  if (state.song.PatternRow < music::kRowsPerPattern) return RowIndex(PositionOf(state), state.song.PatternRow);
  // The replay's own step to the next pattern, on a copy, so that its restart rule is the one used.
  music::ReplayState next = state;
  music::StartNextPattern(next);
  return RowIndex(PositionOf(next), next.song.PatternRow);
}

bool PassWatch::RowRepeats(const music::ReplayState& state) {
  const music::SongVariables& song = state.song;
  if (song.patternsStarted == 0) return false;
  if (song.patternsStarted == patternsStarted_ && song.RowPointer == rowPointer_) return false;
  patternsStarted_ = song.patternsStarted;
  rowPointer_ = song.RowPointer;
  const size_t row = RowIndex(PositionOf(state), RowOf(state));
  const bool repeats = played_.test(row);
  if (repeats) played_.reset();
  played_.set(row);
  reached_.set(row);
  return repeats;
}

}  // namespace virdanix::player
