#include "tools/compose/Notes.h"

namespace virdanix::tools::compose {

std::optional<int> NoteIndex(std::string_view name) {
  static constexpr std::string_view kNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                                  "F#", "G-", "G#", "A-", "A#", "B-"};
  if (name.size() != 3 || name[2] < '1' || name[2] > '3') {
    return std::nullopt;
  }
  for (int semitone = 0; semitone < 12; ++semitone) {
    if (name.substr(0, 2) == kNames[semitone]) {
      return (name[2] - '1') * 12 + semitone;
    }
  }
  return std::nullopt;
}

double PlaybackRate(int note) {
  // The Amiga's colour clock divided by the period, as the card's frequency table has it.
  return 3579364.0 / kNotePeriods.at(static_cast<size_t>(note));
}

}  // namespace virdanix::tools::compose
