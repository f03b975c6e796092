#pragma once
// What the live player shows on a terminal, composed as lines of styled text for a screen of a given
// size: the header, the progress bar, the level meters, the pattern around the playing row and the
// sample names. Composing touches no terminal, so that a test can look at any size.
#include <cstdint>
#include <string>
#include <vector>

#include "host/notation/Patterns.h"
#include "player/PlayOptions.h"
#include "player/Progress.h"

namespace virdanix::player {

// How a part of a line is shown where the terminal has colours (plain elsewhere).
enum class Ink : uint8_t { kPlain, kBold, kDim, kReverse, kGreen, kYellow, kRed, kCyan };

struct Span {
  std::string text;
  Ink ink = Ink::kPlain;

  bool operator==(const Span&) const = default;
};

struct ScreenLine {
  std::vector<Span> spans;

  // The characters alone.
  std::string Text() const;
  bool operator==(const ScreenLine&) const = default;
};

using host::notation::PatternCell;

struct MeterView {
  double position = 0;  // 0 to 1 on the meter's scale
  double peak = 0;
};

struct ScreenState {
  std::string title;
  std::string fileName;   // shown where the title is empty
  unsigned file = 1;      // from 1, of `files` in the list played
  unsigned files = 1;
  std::string format;
  unsigned channels = 4;
  unsigned orders = 0;
  double length = 0;
  bool lengthCut = false;  // no pass ended within the longest the player plays
  unsigned subsong = 1;    // from 1
  unsigned subsongs = 1;

  SongPlace place;
  double seconds = 0;
  bool paused = false;
  bool loop = false;
  bool clipping = false;  // the gain took output samples beyond full scale a moment ago
  double gainDb = 0;
  uint32_t mutedChannels = 0;  // bit n for channel n + 1

  MeterView left, right;
  std::vector<MeterView> channelMeters;
  std::vector<std::vector<PatternCell>> patternRows;  // the playing pattern's 64 rows; empty before it starts
  std::vector<std::string> sampleNames;                // one per instrument, numbered from 1, empty ones too

  bool keys = true;          // the terminal's keys are read: the screen names them
  bool samplesAsked = false;  // the i key: the sample names even where they take the pattern's room
  bool keysAsked = false;     // the h key: the keys in the pattern's place
};

// At most `height` lines, each at most `width` columns wide. Without colours the playing row is
// marked by '>' alone.
std::vector<ScreenLine> ComposeScreen(const ScreenState& state, const ScreenParts& parts, unsigned width,
                                      unsigned height);

}  // namespace virdanix::player
