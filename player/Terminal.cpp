#include "player/Terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

namespace virdanix::player {

const char* const kLiveKeysHelp =
    "  space        pause / resume\n"
    "  q, Escape    quit\n"
    "  Left, Right  previous / next order position\n"
    "  Up, Down     louder / quieter (also + and -)\n"
    "  1-9, 0       mute / unmute channels 1 to 10\n"
    "  n, p         next / previous file\n"
    "  <, >         previous / next sub-song (also , and .)\n"
    "  i            sample names, where the screen is short\n"
    "  h            these keys\n";

KeyPress DecodeKey(const std::string& bytes, size_t& used) {
  used = std::min<size_t>(bytes.size(), 1);
  if (bytes.empty()) return {};
  if (bytes[0] == '\x1b' && bytes.size() >= 3 && (bytes[1] == '[' || bytes[1] == 'O')) {
    used = 3;
    switch (bytes[2]) {
      case 'A': return {Key::kGainUp};
      case 'B': return {Key::kGainDown};
      case 'C': return {Key::kRight};
      case 'D': return {Key::kLeft};
      default: return {};
    }
  }
  const char c = bytes[0];
  if (c == '\x1b') return {Key::kQuit};
  if (c >= '1' && c <= '9') return {Key::kMute, static_cast<unsigned>(c - '1')};
  switch (c) {
    case '0': return {Key::kMute, 9};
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

RawTerminal::RawTerminal(int descriptor) : descriptor_(descriptor) {
  if (::tcgetattr(descriptor_, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  restore_ = ::tcsetattr(descriptor_, TCSANOW, &raw) == 0;
}

RawTerminal::~RawTerminal() {
  if (restore_) ::tcsetattr(descriptor_, TCSANOW, &saved_);
}

KeyPress RawTerminal::ReadKey(std::chrono::milliseconds timeout) {
  if (pending_.empty()) {
    pollfd waiting{descriptor_, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(timeout.count())) <= 0) return {};
    char bytes[64];
    const ssize_t got = ::read(descriptor_, bytes, sizeof bytes);
    if (got <= 0) return {};
    pending_.assign(bytes, static_cast<size_t>(got));
  }
  size_t used = 0;
  const KeyPress press = DecodeKey(pending_, used);
  pending_.erase(0, used);
  return press;
}

}  // namespace virdanix::player
