#include "Progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace virdanix::play {

SongPlace PlaceOf(const music::ReplayState& state) {
  SongPlace place;
  place.songLength = std::min<uint16_t>(state.module.SongLength, music::kOrderCount);
  place.started = state.song.patternsStarted > 0;
  if (!place.started) return place;
  // `OrderPosition` is one past the pattern playing, and `PatternRow` one past the row read last.
  const auto position = static_cast<uint16_t>(std::max<int>(state.song.OrderPosition - 1, 0));
  place.orderPosition = position;
  place.pattern = state.module.OrderTable[std::min<uint16_t>(position, music::kOrderCount - 1)];
  place.row = static_cast<uint16_t>(std::clamp<int>(state.song.PatternRow - 1, 0, 63));
  return place;
}

std::string ProgressLine(const SongPlace& place, double seconds) {
  const auto tenths = static_cast<long long>(std::floor(seconds * 10.0));
  char text[96];
  if (!place.started) {
    std::snprintf(text, sizeof text, "starting  %lld:%02lld.%lld", tenths / 600, tenths / 10 % 60, tenths % 10);
  } else {
    std::snprintf(text, sizeof text, "pos %u/%u  pattern %u  row %2u  %lld:%02lld.%lld", unsigned{place.orderPosition},
                  unsigned{place.songLength}, unsigned{place.pattern}, unsigned{place.row}, tenths / 600,
                  tenths / 10 % 60, tenths % 10);
  }
  return text;
}

std::string ProgressBar(double fraction, const SongPlace& place, double seconds) {
  constexpr int kWidth = 24;
  fraction = std::clamp(fraction, 0.0, 1.0);
  const int filled = static_cast<int>(fraction * kWidth);
  std::string bar = "[" + std::string(static_cast<size_t>(filled), '#') +
                    std::string(static_cast<size_t>(kWidth - filled), '-') + "]";
  char percent[16];
  std::snprintf(percent, sizeof percent, " %3d%%  ", static_cast<int>(fraction * 100.0));
  return bar + percent + ProgressLine(place, seconds);
}

}  // namespace virdanix::play
