#pragma once
// The module player: loader, card set-up, and the replay engine that runs in the timer interrupt.
#include <cstdint>
#include <string_view>

#include "machine/Pc.h"

namespace virdanix::music {

class Music {
 public:
  // gusBasePort is the program's `GusBasePort`, read when the card is addressed.
  Music(machine::Pc& pc, const uint16_t& gusBasePort);

  void InitSoundCard();
  void SetSongDefaults();
  void LoadModule(std::string_view fileName);
  void StartReplay();
  void StopReplay();

  uint16_t LoaderStatus() const;
};

}  // namespace virdanix::music
