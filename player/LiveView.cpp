/*
 * Builds the live screen's state from the song's header, then keeps it current in two steps. Look
 * copies the place, the voices' levels and the playing pattern from the machine under the CPU
 * lock. Draw later advances the channel and mix meters by the time since the last frame and hands
 * a composed screen to the terminal. Take acquires the terminal only while the player is the
 * foreground job.
 */
#include "player/LiveView.h"

#include <cmath>

#include "machine/GusCard.h"
#include "player/Terminal.h"
#include "platform/Utf8Names.h"

namespace virdanix::player {

namespace {
constexpr auto kFrameInterval = std::chrono::milliseconds(50);
constexpr double kMeterWindowSeconds = 0.05;
}  // namespace

LiveView::LiveView(const Song& song, const ScreenParts& parts, int descriptor, bool colour)
    : descriptor_(descriptor), colour_(colour), parts_(parts) {
  const ModuleHeader& header = song.file.header;
  state_.title = header.title;
  state_.fileName = platform::Utf8Text(song.path.filename());
  state_.format = header.format;
  state_.channels = header.channels;
  state_.orders = header.songLength;
  state_.length = song.length.seconds;
  state_.lengthCut = song.length.cut;
  state_.subsong = song.subsong + 1;
  // A song whose sub-song list is empty still counts as one sub-song.
  state_.subsongs = static_cast<unsigned>(std::max<size_t>(song.subsongs.size(), 1));
  state_.sampleNames = header.sampleNames;
  // One meter per channel, the same count that Look asks VoiceLevels for.
  state_.channelMeters.resize(header.channels);
  meters_.resize(header.channels);
}

void LiveView::Take() {
  bool taken = false;
  if (terminal_) {
    taken = terminal_->Take();
  } else if (InForeground(descriptor_)) {
    terminal_.emplace(descriptor_, colour_);
    taken = true;
  }
  // A zeroed frame time makes the next Draw pass its interval check, and gives it an elapsed time
  // of 0, so the meters do not fall on it.
  if (taken) drawn_ = {};  // drawn at once
}

void LiveView::Release() {
  if (terminal_) terminal_->Release();
}

void LiveView::Look(PlayMachine& machine) {
  const music::ReplayState& replay = machine.music.State();
  state_.place = PlaceOf(replay);
  state_.seconds = machine.SecondsPlayed();
  levels_ = VoiceLevels(machine.pc.gus(), state_.channels, kMeterWindowSeconds);
  sides_ = MixLevels(machine.pc.gus(), levels_);
  // Pattern rows are read again only when the pattern changes; patternShown_ starts at -1, so the
  // first started place always reads them.
  if (state_.place.started && state_.place.pattern != patternShown_) {
    patternShown_ = state_.place.pattern;
    state_.patternRows.clear();
    for (uint16_t row = 0; row < music::kRowsPerPattern; ++row) {
      state_.patternRows.push_back(host::notation::ReadPatternRow(machine.pc, replay.module, state_.place.pattern, row));
    }
  }
}

void LiveView::Draw() {
  if (!terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  // Frames are at least 50 ms apart, at most 20 a second, however often the play loop calls Draw.
  if (now - drawn_ < kFrameInterval) return;
  // On the first frame, or the first after Take, the meters are updated with no elapsed time.
  const double elapsed =
      drawn_ == std::chrono::steady_clock::time_point{} ? 0.0 : std::chrono::duration<double>(now - drawn_).count();
  drawn_ = now;
  // Paused, nothing sounds: the voices' places stand still, but the meters fall as after a stop.
  const bool sounding = !state_.paused;
  for (size_t n = 0; n < meters_.size(); ++n) {
    // levels_ is empty until the first Look, so a Draw before it feeds 0 rather than reading past
    // the end.
    meters_[n].Update(sounding && n < levels_.size() ? levels_[n] : 0.0, elapsed);
    state_.channelMeters[n] = {meters_[n].Position(), meters_[n].PeakPosition()};
  }
  // The mix's meters show the output, after the listener's gain.
  const double gain = std::pow(10.0, state_.gainDb / 20.0);
  left_.Update(sounding ? sides_.left * gain : 0.0, elapsed);
  right_.Update(sounding ? sides_.right * gain : 0.0, elapsed);
  state_.left = {left_.Position(), left_.PeakPosition()};
  state_.right = {right_.Position(), right_.PeakPosition()};
  const TerminalSize size = terminal_->Size();
  terminal_->Show(ComposeScreen(state_, parts_, size.width, size.height), size);
}

}  // namespace virdanix::player
