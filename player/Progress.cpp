/*
 * Copies the replay's state into a SongPlace and formats times, gain and progress lines for the
 * player's display; ParseTimeText accepts the forms TimeText writes.
 */
#include "player/Progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <regex>

#include "host/output/ProgressBar.h"
#include "player/PassWatch.h"

namespace virdanix::player {

SongPlace PlaceOf(const music::ReplayState& state) {
  SongPlace place;
  // The song length is capped at the order table's size.
  place.songLength = std::min<uint16_t>(state.module.SongLength, music::kOrderCount);
  place.started = state.song.patternsStarted > 0;
  place.speed = state.song.Speed;
  // The clock's step is its rate in ticks a millisecond as a 16.16 fraction; a tempo is 2/5 of that rate.
  place.bpm = static_cast<uint16_t>(std::lround(state.clock.TickStep * 1000.0 / 4294967296.0 * 2.5));
  // Until a pattern has begun, position, pattern and row keep their zero defaults.
  if (!place.started) return place;
  place.orderPosition = PassWatch::PositionOf(state);
  place.pattern = state.module.OrderTable[place.orderPosition];
  place.row = PassWatch::RowOf(state);
  return place;
}

std::string TimeText(double seconds, bool tenths) {
  // The time is floored to tenths before it is split, and a negative time shows as 0:00: 83.96 s
  // gives t = 839, which prints as "1:23.9", not "1:24.0".
  const auto t = static_cast<long long>(std::floor(std::max(seconds, 0.0) * 10.0));
  char text[32];
  if (tenths) {
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", t / 600, t / 10 % 60, t % 10);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", t / 600, t / 10 % 60);
  }
  return text;
}

std::optional<double> ParseTimeText(const std::string& text) {
  // Either M:SS, with seconds 00 to 59, or up to six digits of bare seconds, each with up to three
  // decimals: "1:30.5" gives 90.5, and "1:60" is refused.
  static const std::regex kTime(R"((?:(\d{1,4}):([0-5]\d)|(\d{1,6}))(\.\d{1,3})?)");
  std::smatch parts;
  if (!std::regex_match(text, parts, kTime)) return std::nullopt;
  const double fraction = parts[4].matched ? std::stod("0" + parts[4].str()) : 0.0;
  if (parts[3].matched) return std::stod(parts[3].str()) + fraction;
  return std::stod(parts[1].str()) * 60 + std::stod(parts[2].str()) + fraction;
}

std::string GainText(double db) {
  char text[32];
  // The gain is rounded to whole decibels and always has a sign: 0 prints as "gain +0 dB".
  std::snprintf(text, sizeof text, "gain %+d dB", static_cast<int>(std::lround(db)));
  return text;
}

std::string ProgressLine(const SongPlace& place, double seconds) {
  if (!place.started) return "starting  " + TimeText(seconds, true);
  char text[96];
  std::snprintf(text, sizeof text, "pos %u/%u  pattern %u  row %2u  ", unsigned{place.orderPosition},
                unsigned{place.songLength}, unsigned{place.pattern}, unsigned{place.row});
  return text + TimeText(seconds, true);
}

std::string ProgressLineWithBar(double fraction, const SongPlace& place, double seconds) {
  // Clamping keeps the bar and the percentage in range; the percentage truncates, so 0.999 shows
  // 99%.
  fraction = std::clamp(fraction, 0.0, 1.0);
  char percent[16];
  std::snprintf(percent, sizeof percent, " %3d%%  ", static_cast<int>(fraction * 100.0));
  return host::output::ProgressBar(fraction, 24) + percent + ProgressLine(place, seconds);
}

}  // namespace virdanix::player
