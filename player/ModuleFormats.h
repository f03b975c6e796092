#pragma once
// The module formats people meet beside MOD files, often under a .mod name, told by their
// signatures: a file this player cannot play is named for what it is rather than called "not a module".
#include <cstddef>
#include <cstdint>
#include <string>

#include "music/ReplayRules.h"

namespace virdanix::player {

// Why the file is not played, naming what it is ("an XM module; this player plays MOD modules", the
// same for "a 40-channel MOD module (40CH)" with the MOD modules it does play), or empty when its first
// `size` bytes carry none of the signatures known. The MOD signatures the rules play are not among them
// (`variants`: the intro's rules play five of them). With `titleMayBeMod` (a 15-instrument layout that
// holds together), signatures that lie within a MOD's title are not taken for another format.
std::string OtherFormatOf(const uint8_t* head, size_t size, music::ReplayRules rules, bool titleMayBeMod = false);

}  // namespace virdanix::player
