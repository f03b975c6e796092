#pragma once
// Sub-songs, as players count them: several tunes in one module (game music often holds a level's
// tunes that way), each a pass from an order position of its own. The first is the song's main pass
// from position 0; then each position no pass before has reached begins another, in order. A pass
// that reads nothing but empty rows (unused orders at the end of a song) is no sub-song. Each is
// measured from the song's defaults (speed 6, 125 BPM), and a pass goes on into no row of the passes
// before it.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "player/ModuleFolder.h"
#include "player/PlayMachine.h"

namespace virdanix::player {

struct Subsong {
  SubsongBounds bounds;
  SongMeasure length;  // of one pass
};

// In order, at most `most` of them (the passes after the last one wanted are not run); at least the
// main pass, for a module that loads.
std::vector<Subsong> FindSubsongs(const ModuleFolder& folder, music::ReplayRules rules,
                                  size_t most = std::numeric_limits<size_t>::max());

}  // namespace virdanix::player
