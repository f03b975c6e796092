#pragma once
// Host keys as the PC keyboard's keys. Letters and digits go by the label on the key (the SDL key
// code), so that Y, N and the digits are the keys a user reads, whatever the layout; every other key
// goes by its place on the keyboard (the SDL scan code), and so do the keys of the digit row where the
// layout gives them other symbols first. Keys the PC keyboard does not have give nothing.
#include <SDL_keyboard.h>

#include <optional>

#include "host/keys/Keys.h"

namespace virdanix::host::live {

std::optional<keys::PcKey> PcKeyOf(SDL_Keycode keycode, SDL_Scancode scancode);

}  // namespace virdanix::host::live
