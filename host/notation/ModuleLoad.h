#pragma once
// A module loaded by the intro's own loader on a machine of its own, as a host does to play it (the
// player) or to look at it before a run (the show's check), and what the loader left out, in the
// words both programs use.
#include <cstdint>
#include <string_view>
#include <vector>

#include "music/Music.h"

namespace virdanix::host::notation {

// The card's base port for such a machine: the first the show's dialogue offers.
inline constexpr uint16_t kGusBasePort = 0x220;

// Sets the card up and loads `dosName` from the machine's DOS folder, as the intro does before it plays.
void LoadModule(music::Music& music, std::string_view dosName);

enum class LoadProblem {
  kCannotOpen,
  kPatternsDoNotFit,
  kFileEndedEarly,
  kNoSampleMemory,
  kSamplesCut,
};

// What the last load left out, worst first. A problem that LeavesNothingToPlay is the only one.
std::vector<LoadProblem> LoadProblems(const music::Music& music);
bool LeavesNothingToPlay(LoadProblem problem);

// The problem as it follows the file's name: "cannot be opened", "is shorter than its header says".
std::string_view Described(LoadProblem problem);

}  // namespace virdanix::host::notation
