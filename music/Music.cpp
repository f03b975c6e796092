/*
 * Binds the player to the machine, the card's ports and the chosen rules; registers TimerHandler
 * once.
 */
#include "music/Music.h"

namespace virdanix::music {

Music::Music(machine::Pc& pc, const uint16_t& gusBasePort, ReplayRules rules)
    : pc_(pc), ports_(pc, gusBasePort), timerHandlerAddress_(pc.InstallCode([this] { TimerHandler(); })) {
  state_.rules = rules;
}

}  // namespace virdanix::music
