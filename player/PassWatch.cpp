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

PassWatch::LoopCounts PassWatch::CountsOf(const music::ReplayState& state) {
  LoopCounts counts{};
  const size_t channels = std::min<size_t>(state.module.ChannelCount, counts.size());
  for (size_t n = 0; n < channels; ++n) counts[n] = state.channels[n].tracker.loopCount;
  return counts;
}

bool PassWatch::RowRepeats(const music::ReplayState& state) {
  // Rows are read, and loops counted, only on the replay's ticks.
  if (state.clock.MsSinceTick != 0) return false;
  // The counts the row was read with, before its own effects changed them.
  const LoopCounts counts = counts_;
  counts_ = CountsOf(state);
  const music::SongVariables& song = state.song;
  if (song.rowsRead == rowsRead_) return false;
  rowsRead_ = song.rowsRead;
  const size_t row = RowIndex(PositionOf(state), RowOf(state));
  const bool looping = counts != LoopCounts{};
  const bool repeats = looping ? playedInLoops_.contains({row, counts}) : played_.test(row);
  if (repeats) Restart();
  if (looping) {
    playedInLoops_.insert({row, counts});
  } else {
    played_.set(row);
  }
  reached_.set(row);
  return repeats;
}

}  // namespace virdanix::player
