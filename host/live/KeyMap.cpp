/*
 * Maps an SDL key to the PC key the emulated keyboard sends, trying three steps in order. Letters
 * and digits are looked up by SDL key code in kLetterCodes and kDigitCodes, indexed by the offset
 * from SDLK_a or SDLK_0. Next come the digit-row places by scan code. Every other key is found by
 * scan code through a linear scan of kByPlace. A key that none of these steps matches gives
 * nullopt.
 */
#include "host/live/KeyMap.h"

#include <array>
#include <utility>

namespace virdanix::host::live {
namespace {

// Set-1 make codes of the letters A..Z and of the digits 0..9 of the main keyboard.
constexpr std::array<uint8_t, 26> kLetterCodes{0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
// Indexed by digit, so entry 0 is the key 0, which sits at the end of the digit row.
constexpr std::array<uint8_t, 10> kDigitCodes{0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

// The same set-1 make codes, with the flag marking keys sent after the prefix byte; Return and
// keypad Enter share a code and differ only in that flag. Letters and digits are absent because
// PcKeyOf answers them before it reaches this table.
constexpr std::pair<SDL_Scancode, keys::PcKey> kByPlace[]{
    {SDL_SCANCODE_ESCAPE, {0x01, false}},      {SDL_SCANCODE_MINUS, {0x0C, false}},
    {SDL_SCANCODE_EQUALS, {0x0D, false}},      {SDL_SCANCODE_BACKSPACE, {0x0E, false}},
    {SDL_SCANCODE_TAB, {0x0F, false}},         {SDL_SCANCODE_LEFTBRACKET, {0x1A, false}},
    {SDL_SCANCODE_RIGHTBRACKET, {0x1B, false}}, {SDL_SCANCODE_RETURN, {0x1C, false}},
    {SDL_SCANCODE_LCTRL, {0x1D, false}},       {SDL_SCANCODE_SEMICOLON, {0x27, false}},
    {SDL_SCANCODE_APOSTROPHE, {0x28, false}},  {SDL_SCANCODE_GRAVE, {0x29, false}},
    {SDL_SCANCODE_LSHIFT, {0x2A, false}},      {SDL_SCANCODE_BACKSLASH, {0x2B, false}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0x56, false}},
    {SDL_SCANCODE_COMMA, {0x33, false}},       {SDL_SCANCODE_PERIOD, {0x34, false}},
    {SDL_SCANCODE_SLASH, {0x35, false}},       {SDL_SCANCODE_RSHIFT, {0x36, false}},
    {SDL_SCANCODE_KP_MULTIPLY, {0x37, false}}, {SDL_SCANCODE_LALT, {0x38, false}},
    {SDL_SCANCODE_SPACE, {0x39, false}},       {SDL_SCANCODE_CAPSLOCK, {0x3A, false}},
    {SDL_SCANCODE_F1, {0x3B, false}},          {SDL_SCANCODE_F2, {0x3C, false}},
    {SDL_SCANCODE_F3, {0x3D, false}},          {SDL_SCANCODE_F4, {0x3E, false}},
    {SDL_SCANCODE_F5, {0x3F, false}},          {SDL_SCANCODE_F6, {0x40, false}},
    {SDL_SCANCODE_F7, {0x41, false}},          {SDL_SCANCODE_F8, {0x42, false}},
    {SDL_SCANCODE_F9, {0x43, false}},          {SDL_SCANCODE_F10, {0x44, false}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {0x45, false}}, {SDL_SCANCODE_SCROLLLOCK, {0x46, false}},
    {SDL_SCANCODE_KP_7, {0x47, false}},        {SDL_SCANCODE_KP_8, {0x48, false}},
    {SDL_SCANCODE_KP_9, {0x49, false}},        {SDL_SCANCODE_KP_MINUS, {0x4A, false}},
    {SDL_SCANCODE_KP_4, {0x4B, false}},        {SDL_SCANCODE_KP_5, {0x4C, false}},
    {SDL_SCANCODE_KP_6, {0x4D, false}},        {SDL_SCANCODE_KP_PLUS, {0x4E, false}},
    {SDL_SCANCODE_KP_1, {0x4F, false}},        {SDL_SCANCODE_KP_2, {0x50, false}},
    {SDL_SCANCODE_KP_3, {0x51, false}},        {SDL_SCANCODE_KP_0, {0x52, false}},
    {SDL_SCANCODE_KP_PERIOD, {0x53, false}},   {SDL_SCANCODE_F11, {0x57, false}},
    {SDL_SCANCODE_F12, {0x58, false}},
    {SDL_SCANCODE_KP_ENTER, {0x1C, true}},     {SDL_SCANCODE_RCTRL, {0x1D, true}},
    {SDL_SCANCODE_KP_DIVIDE, {0x35, true}},    {SDL_SCANCODE_RALT, {0x38, true}},
    {SDL_SCANCODE_HOME, {0x47, true}},         {SDL_SCANCODE_UP, {0x48, true}},
    {SDL_SCANCODE_PAGEUP, {0x49, true}},       {SDL_SCANCODE_LEFT, {0x4B, true}},
    {SDL_SCANCODE_RIGHT, {0x4D, true}},        {SDL_SCANCODE_END, {0x4F, true}},
    {SDL_SCANCODE_DOWN, {0x50, true}},         {SDL_SCANCODE_PAGEDOWN, {0x51, true}},
    {SDL_SCANCODE_INSERT, {0x52, true}},       {SDL_SCANCODE_DELETE, {0x53, true}},
    {SDL_SCANCODE_LGUI, {0x5B, true}},         {SDL_SCANCODE_RGUI, {0x5C, true}},
    {SDL_SCANCODE_APPLICATION, {0x5D, true}},
};

}  // namespace

std::optional<keys::PcKey> PcKeyOf(SDL_Keycode keycode, SDL_Scancode scancode) {
  // The SDL key codes of lowercase letters run contiguously, so SDLK_y gives index 24, the
  // twenty-fifth entry.
  if (keycode >= SDLK_a && keycode <= SDLK_z) return keys::PcKey{kLetterCodes[keycode - SDLK_a], false};
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return keys::PcKey{kDigitCodes[keycode - SDLK_0], false};
  // Layouts that put other symbols before the digits (the digits then need Shift) still have the
  // digits printed on the keys of the digit row.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    // SDL numbers the digit-row places from 1 to 9 and then 0, so SDL_SCANCODE_0 gives 0x02 + 9 =
    // 0x0B, the same code kDigitCodes gives the key 0.
    return keys::PcKey{static_cast<uint8_t>(0x02 + (scancode - SDL_SCANCODE_1)), false};
  }
  // The scan is linear and returns the first entry whose place matches.
  for (const auto& [place, key] : kByPlace) {
    if (place == scancode) return key;
  }
  return std::nullopt;
}

}  // namespace virdanix::host::live
