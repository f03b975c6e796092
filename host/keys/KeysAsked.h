#pragma once
// What the show asks of a visitor at the moment, read from the screen as the visitor reads it, so
// that a page without a keyboard can offer just those keys.
#include <string>
#include <vector>

namespace virdanix::machine {
class Vga;
}

namespace virdanix::host::keys {

// The names of the keys that answer the show now: in text mode, those that a prompt ending at the
// cursor lists in brackets ("[Y/N]: " gives Y and N, "[1-6]: " the digits 1 to 6); while the show
// runs in graphics, Escape, which ends it; otherwise none.
std::vector<std::string> KeysAsked(const machine::Vga& vga);

}  // namespace virdanix::host::keys
