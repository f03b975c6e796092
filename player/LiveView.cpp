#include "player/LiveView.h"

#include "machine/GusCard.h"

namespace virdanix::player {

namespace {
constexpr auto kFrameInterval = std::chrono::milliseconds(50);
constexpr double kMeterWindowSeconds = 0.05;
}  // namespace

LiveView::LiveView(const Song& song, const ScreenParts& parts, std::ostream& out, int descriptor, bool colour)
    : terminal_(out, descriptor), parts_(parts), colour_(colour) {
  const ModuleHeader& header = song.file.header;
  state_.title = header.title;
  state_.format = header.format;
  state_.channels = header.channels;
  state_.orders = header.songLength;
  state_.length = song.length.seconds;
  state_.lengthCut = song.length.cut;
  state_.subsong = song.subsong + 1;
  state_.subsongs = static_cast<unsigned>(std::max<size_t>(song.subsongs.size(), 1));
  state_.sampleNames = header.sampleNames;
  state_.channelMeters.resize(header.channels);
  meters_.resize(header.channels);
}

void LiveView::Look(PlayMachine& machine) {
  const music::ReplayState& replay = machine.music.State();
  state_.place = PlaceOf(replay);
  state_.seconds = machine.SecondsPlayed();
  levels_ = VoiceLevels(machine.pc.gus(), state_.channels, kMeterWindowSeconds);
  sides_ = MixLevels(machine.pc.gus(), levels_);
  if (state_.place.started && state_.place.pattern != patternShown_) {
    patternShown_ = state_.place.pattern;
    state_.patternRows.clear();
    for (uint16_t row = 0; row < music::kRowsPerPattern; ++row) {
      state_.patternRows.push_back(notation::ReadPatternRow(machine.pc, replay.module, state_.place.pattern, row));
    }
  }
}

void LiveView::Draw() {
  const auto now = std::chrono::steady_clock::now();
  if (now - drawn_ < kFrameInterval) return;
  const double elapsed =
      drawn_ == std::chrono::steady_clock::time_point{} ? 0.0 : std::chrono::duration<double>(now - drawn_).count();
  drawn_ = now;
  for (size_t n = 0; n < meters_.size(); ++n) {
    meters_[n].Update(n < levels_.size() ? levels_[n] : 0.0, elapsed);
    state_.channelMeters[n] = {meters_[n].Position(), meters_[n].PeakPosition()};
  }
  left_.Update(sides_.left, elapsed);
  right_.Update(sides_.right, elapsed);
  state_.left = {left_.Position(), left_.PeakPosition()};
  state_.right = {right_.Position(), right_.PeakPosition()};
  const TerminalSize size = terminal_.Size();
  terminal_.Show(ComposeScreen(state_, parts_, size.width, size.height, colour_), size);
}

}  // namespace virdanix::player
