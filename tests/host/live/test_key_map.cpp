#include <gtest/gtest.h>

#include "host/live/KeyMap.h"

namespace virdanix::host::live {
namespace {

TEST(KeyMap, LettersAndDigitsGoByLabelOtherKeysByPlace) {
  const struct {
    SDL_Keycode keycode;
    SDL_Scancode scancode;
    std::optional<keys::PcKey> key;
  } cases[] = {
      // A German layout: the key labelled Y sits where a US keyboard has Z, and it is Y.
      {SDLK_y, SDL_SCANCODE_Z, keys::PcKey{0x15, false}},
      {SDLK_n, SDL_SCANCODE_N, keys::PcKey{0x31, false}},
      // A French layout: the key labelled A sits where Q is; the digit row gives '&' before '1'.
      {SDLK_a, SDL_SCANCODE_Q, keys::PcKey{0x1E, false}},
      {SDLK_AMPERSAND, SDL_SCANCODE_1, keys::PcKey{0x02, false}},
      {SDLK_6, SDL_SCANCODE_6, keys::PcKey{0x07, false}},
      {SDLK_0, SDL_SCANCODE_0, keys::PcKey{0x0B, false}},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, keys::PcKey{0x01, false}},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, keys::PcKey{0x1C, false}},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, keys::PcKey{0x1C, true}},
      {SDLK_KP_1, SDL_SCANCODE_KP_1, keys::PcKey{0x4F, false}},
      {SDLK_END, SDL_SCANCODE_END, keys::PcKey{0x4F, true}},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, keys::PcKey{0x1D, true}},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, keys::PcKey{0x1D, false}},
      {SDLK_RALT, SDL_SCANCODE_RALT, keys::PcKey{0x38, true}},
      {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, keys::PcKey{0x35, true}},
      {SDLK_UP, SDL_SCANCODE_UP, keys::PcKey{0x48, true}},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, keys::PcKey{0x53, true}},
      {SDLK_F12, SDL_SCANCODE_F12, keys::PcKey{0x58, false}},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, keys::PcKey{0x27, false}},
      // Keys a PC keyboard does not have.
      {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, std::nullopt},
      {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PcKeyOf(c.keycode, c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
  }
}

}  // namespace
}  // namespace virdanix::host::live
