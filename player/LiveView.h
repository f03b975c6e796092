#pragma once
// The live screen of a song as it plays: what it shows is looked up on the machine under the CPU lock,
// then composed and drawn outside it, at most 20 times a second, while the player is the terminal's
// foreground job.
#include <chrono>
#include <optional>
#include <vector>

#include "player/Meters.h"
#include "player/PlayMachine.h"
#include "player/PlayOptions.h"
#include "player/Screen.h"
#include "player/ScreenTerminal.h"
#include "player/Song.h"

namespace virdanix::player {

class LiveView {
 public:
  // For the terminal `descriptor`, which it takes with Take().
  LiveView(const Song& song, const ScreenParts& parts, int descriptor, bool colour);

  // Under the CPU lock: the place, the voices' levels and the playing pattern.
  void Look(PlayMachine& machine);

  // The listener's settings and the keys that change only the screen.
  ScreenState& State() { return state_; }

  // Draws the screen unless it was drawn less than a twentieth of a second ago.
  void Draw();

  // Takes the terminal, when the player is its foreground job, and draws everything anew; gives it
  // back as it was (Ctrl+Z).
  void Take();
  void Release();

 private:
  int descriptor_;
  bool colour_;
  std::optional<ScreenTerminal> terminal_;
  ScreenParts parts_;
  ScreenState state_;
  std::vector<double> levels_;
  SideLevels sides_;
  std::vector<Meter> meters_;
  Meter left_, right_;
  int patternShown_ = -1;
  std::chrono::steady_clock::time_point drawn_{};
};

}  // namespace virdanix::player
