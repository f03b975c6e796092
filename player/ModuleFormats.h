#pragma once
// The module formats people meet beside MOD files, often under a .mod name, told by their
// signatures: a file this player cannot play is named for what it is rather than called "not a module".
#include <cstddef>
#include <cstdint>
#include <string>

namespace virdanix::player {

// Why the file is not played, naming what it is ("an XM module; this player plays MOD modules", the
// same for "a 12-channel MOD module (12CH)" with the MOD modules it does play), or empty when its first
// `size` bytes carry none of the signatures known. The MOD signatures the replay plays are not among them.
std::string OtherFormatOf(const uint8_t* head, size_t size);

}  // namespace virdanix::player
