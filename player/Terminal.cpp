#include "player/Terminal.h"

#include <poll.h>
#include <unistd.h>

namespace virdanix::play {

KeyPress DecodeKey(const std::string& bytes) {
  if (bytes.empty()) return {};
  if (bytes == "\x1b") return {Key::kQuit};
  if (bytes.size() >= 3 && bytes[0] == '\x1b' && (bytes[1] == '[' || bytes[1] == 'O')) {
    switch (bytes[2]) {
      case 'A': return {Key::kGainUp};
      case 'B': return {Key::kGainDown};
      case 'C': return {Key::kRight};
      case 'D': return {Key::kLeft};
      default: return {};
    }
  }
  const char c = bytes[0];
  if (c >= '1' && c <= '9') return {Key::kMute, static_cast<unsigned>(c - '1')};
  switch (c) {
    case '0': return {Key::kMute, 9};
    case ' ': return {Key::kPause};
    case 'q': case 'Q': return {Key::kQuit};
    case '+': case '=': return {Key::kGainUp};
    case '-': case '_': return {Key::kGainDown};
    case 'n': case 'N': return {Key::kNext};
    case 'p': case 'P': return {Key::kPrevious};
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
  pollfd waiting{descriptor_, POLLIN, 0};
  if (::poll(&waiting, 1, static_cast<int>(timeout.count())) <= 0) return {};
  char bytes[16];
  const ssize_t got = ::read(descriptor_, bytes, sizeof bytes);
  if (got <= 0) return {};
  return DecodeKey(std::string(bytes, static_cast<size_t>(got)));
}

}  // namespace virdanix::play
