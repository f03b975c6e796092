#include "music/Music.h"

namespace virdanix::music {

Music::Music(machine::Pc& pc, const uint16_t& gusBasePort)
    : pc_(pc), ports_(pc, gusBasePort), timerHandlerAddress_(pc.InstallCode([this] { TimerHandler(); })) {}

}  // namespace virdanix::music
