#pragma once
// What the user asked virdanix-play for.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "music/ReplayRules.h"

namespace virdanix::player {

enum class Verbosity { kQuiet, kNormal, kVerbose };

// The parts of the live screen, each of which the listener can turn off.
struct ScreenParts {
  bool progress = true;
  bool meters = true;         // the mix's level, left and right
  bool channelMeters = true;  // a meter per channel
  bool pattern = true;
  bool samples = true;        // the sample names, when the screen is tall enough
};

struct PlayOptions {
  std::vector<std::filesystem::path> modules;
  std::optional<std::filesystem::path> playlist;   // more modules, one path a line (FILE#N: its sub-song N)
  bool shuffle = false;
  bool info = false;                                // print each module's header and stop
  std::optional<std::string> wav;                   // render in virtual time: a file, "-", a folder or a pattern
  std::optional<double> seconds;                    // length; one pass of the song without it
  std::optional<unsigned> subsong;                  // from 0; the song's main pass without it
  std::optional<double> start;                      // seconds into the song's pass to begin at
  std::optional<unsigned> position;                 // the order position to begin at, from 0
  uint32_t repeat = 0;                              // more passes after the first
  bool loop = false;                                // live: passes without end
  std::optional<std::filesystem::path> cardTrace;  // every card register access, as text
  std::optional<int> rate;                          // output rate; the card's without it
  double gainDb = 0;
  bool floatSamples = false;
  bool force = false;                               // replace existing output files
  Verbosity verbosity = Verbosity::kNormal;
  ScreenParts screen;
  music::ReplayRules rules = music::ReplayRules::kTracker;
};

}  // namespace virdanix::player
