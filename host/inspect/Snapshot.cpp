#include "host/inspect/Snapshot.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>

#include "machine/GusVolume.h"
#include "music/PeriodTables.h"

namespace virdanix::host::inspect {
namespace {

// The replay's period table turns period p into a frequency for 3579364 / p samples a second: the
// period a rate plays is that clock over the rate.
constexpr double kPeriodClock = 3579364.0;
constexpr double kFrequencyUnit = 1024.0;  // (value >> 1) / 512 samples an output frame

}  // namespace

std::string_view PhaseName(Phase phase) {
  switch (phase) {
    case Phase::kDialogue: return "dialogue";
    case Phase::kTextFade: return "text fade";
    case Phase::kPictureFadeIn: return "picture";
    case Phase::kPageWrite: return "page write";
    case Phase::kPageFadeIn: return "page fade-in";
    case Phase::kPageHold: return "page hold";
    case Phase::kPageFadeOut: return "page fade-out";
    case Phase::kEnd: return "end";
  }
  return "?";
}

NotePitch PitchOf(uint16_t frequency, uint32_t mixRate) {
  const unsigned step = frequency >> 1;
  if (step == 0 || mixRate == 0) return {};
  const double rate = step * 2.0 / kFrequencyUnit * mixRate;
  const double period = kPeriodClock / rate;
  const music::PeriodRow& periods = music::FinetunePeriodTable[0];
  // Semitones above C-1, where the table's period 856 sits; the nearest note of the scale.
  const double semitones = 12.0 * std::log2(periods[0] / period);
  const int note = std::clamp(static_cast<int>(std::lround(semitones)), 0, static_cast<int>(periods.size()) - 1);
  return {note, static_cast<int>(std::lround((semitones - note) * 100.0))};
}

const std::string& NoteText(int note) {
  using Names = std::array<std::string, std::tuple_size_v<music::PeriodRow> + 1>;
  // Named once, as the tracker notation names each note's period; the last for none.
  static const Names kNames = [] {
    Names names;
    const music::PeriodRow& periods = music::FinetunePeriodTable[0];
    for (size_t n = 0; n < periods.size(); ++n) names[n] = notation::NoteName(periods[n]);
    names.back() = notation::NoteName(0);
    return names;
  }();
  return note < 0 || static_cast<size_t>(note) >= kNames.size() - 1 ? kNames.back() : kNames[static_cast<size_t>(note)];
}

double LevelDb(uint16_t volume12) {
  const uint32_t gain = machine::gus::VolumeGain(volume12);
  if (gain == 0) return -INFINITY;
  return 20.0 * std::log10(gain / static_cast<double>(1u << machine::gus::kVolumeGainBits));
}

}  // namespace virdanix::host::inspect
