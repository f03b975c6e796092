/*
 * Turns a typed character into the player's key press, and holds the help text that lists every
 * key.
 */
#include "player/Terminal.h"

namespace virdanix::player {

// Written out when h is pressed and no screen is drawn, after the progress line is cleared, so it
// scrolls above that line.
const char* const kLiveKeysHelp =
    "  space        pause / resume\n"
    "  q, Escape    quit\n"
    "  Left, Right  previous / next order position\n"
    "  [, ]         10 seconds back / on (also Shift+Left, Shift+Right)\n"
    "  Up, Down     louder / quieter (also + and -)\n"
    "  1-9, 0       mute / unmute channels 1 to 10\n"
    "  Alt+1-9, 0   solo a channel (again: all back); ! unmutes all\n"
    "  l            loop the song on / off\n"
    "  n, p         next / previous file\n"
    "  <, >         previous / next sub-song (also , and .)\n"
    "  i            sample names, where the screen is short\n"
    "  h            these keys\n";

// Digits give channel indices from 0: '1' gives 0 and '0' gives 9, matching bit n for channel n +
// 1 in the mute mask. Letters match in either case, and any other character gives a default
// KeyPress.
KeyPress CharacterKey(long c) {
  if (c >= '1' && c <= '9') return {Key::kMute, static_cast<unsigned>(c - '1')};
  switch (c) {
    case '0': return {Key::kMute, 9};
    case '!': return {Key::kUnmuteAll};
    case '[': return {Key::kBack};
    case ']': return {Key::kForward};
    case 'l': case 'L': return {Key::kLoop};
    case ' ': return {Key::kPause};
    case 'q': case 'Q': return {Key::kQuit};
    case '+': case '=': return {Key::kGainUp};
    case '-': case '_': return {Key::kGainDown};
    case 'n': case 'N': return {Key::kNext};
    case 'p': case 'P': return {Key::kPrevious};
    case '>': case '.': return {Key::kNextSubsong};
    case '<': case ',': return {Key::kPreviousSubsong};
    case 'i': case 'I': return {Key::kSamples};
    case 'h': case 'H': case '?': return {Key::kHelp};
    default: return {};
  }
}

}  // namespace virdanix::player
