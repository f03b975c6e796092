#pragma once
// Note names as a tracker shows them, C-1 to B-3, and the Amiga periods the module stores for them.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace virdanix::tools::compose {

inline constexpr int kNoteCount = 36;

// Finetune 0 periods of C-1 to B-3, the only notes the replay plays.
inline constexpr std::array<uint16_t, kNoteCount> kNotePeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  //
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  //
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// "C-1" is 0, "C#1" is 1, ... "B-3" is 35; nothing for any other text.
std::optional<int> NoteIndex(std::string_view name);

// Sample bytes per second that a note plays its sample at.
double PlaybackRate(int note);

}  // namespace virdanix::tools::compose
