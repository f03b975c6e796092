#include "player/Terminal.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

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

#ifdef _WIN32

namespace {
HANDLE ConsoleOf(int descriptor) { return reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)); }
}  // namespace

// The console sends the keys as a terminal does (ESC [ C for Right) in its virtual-terminal input mode;
// Ctrl+C stays a stop signal (processed input).
RawTerminal::RawTerminal(int descriptor) : descriptor_(descriptor) {
  DWORD mode = 0;
  if (!::GetConsoleMode(ConsoleOf(descriptor_), &mode)) return;
  savedMode_ = mode;
  const DWORD raw = (mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_VIRTUAL_TERMINAL_INPUT;
  restore_ = ::SetConsoleMode(ConsoleOf(descriptor_), raw) != 0;
}

RawTerminal::~RawTerminal() {
  if (restore_) ::SetConsoleMode(ConsoleOf(descriptor_), savedMode_);
}

KeyPress RawTerminal::ReadKey(std::chrono::milliseconds timeout) {
  if (pending_.empty()) {
    // The console is also signalled for events that are no key (focus, mouse, size): those are read
    // and passed over, so that nothing blocks.
    const HANDLE console = ConsoleOf(descriptor_);
    if (::WaitForSingleObject(console, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return {};
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!::ReadConsoleInputA(console, records, 64, &got)) return {};
    for (DWORD k = 0; k < got; ++k) {
      const KEY_EVENT_RECORD& key = records[k].Event.KeyEvent;
      if (records[k].EventType == KEY_EVENT && key.bKeyDown && key.uChar.AsciiChar != 0) {
        pending_.append(std::max<WORD>(key.wRepeatCount, 1), key.uChar.AsciiChar);
      }
    }
  }
  size_t used = 0;
  const KeyPress press = DecodeKey(pending_, used);
  pending_.erase(0, used);
  return press;
}

#else

RawTerminal::RawTerminal(int descriptor) : descriptor_(descriptor) {
  if (::tcgetattr(descriptor_, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  restore_ = ::tcsetattr(descriptor_, TCSANOW, &raw) == 0;
  if (restore_) quitKey_.emplace();
}

RawTerminal::~RawTerminal() {
  // Ctrl+\ is taken as a stop until the settings are back (quitKey_ goes after this).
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

#endif

}  // namespace virdanix::player
