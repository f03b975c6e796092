#pragma once
// What the player shows while it plays: where the song is, and how far a rendering has got.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "music/ReplayState.h"

namespace virdanix::player {

// Where the replay stands, copied from its records (under the machine's CPU lock when live).
struct SongPlace {
  uint16_t orderPosition = 0;  // of the pattern playing, from 0
  uint16_t songLength = 0;
  uint8_t pattern = 0;
  uint16_t row = 0;
  bool started = false;  // a pattern has begun
  uint16_t speed = 0;     // ticks a row
  uint16_t bpm = 0;       // the tempo, as the replay's clock runs it
};

SongPlace PlaceOf(const music::ReplayState& state);

// "1:23", or "1:23.4" with tenths.
std::string TimeText(double seconds, bool tenths = false);

// Seconds from "90", "1:30" or "1:30.5"; none for anything else.
std::optional<double> ParseTimeText(const std::string& text);

// "gain +3 dB", "gain -2 dB".
std::string GainText(double db);

// "pos 3/12  pattern 5  row 17  0:12.3"
std::string ProgressLine(const SongPlace& place, double seconds);

// "[########------------]  40%  " followed by the progress line; `fraction` is 0 to 1.
std::string ProgressLineWithBar(double fraction, const SongPlace& place, double seconds);

}  // namespace virdanix::player
