#include "player/ScreenTerminal.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#endif

#include <array>
#include <ostream>
#include <string_view>

namespace virdanix::player {

namespace {
constexpr const char* kEnter = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[2J";  // alternate screen, no cursor, no wrap
constexpr const char* kLeave = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
}  // namespace

bool TerminalDrawsScreens(const char* term) {
#ifdef _WIN32
  if (term == nullptr || *term == '\0') return true;
#endif
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

bool TerminalHasColours(const char* term, const char* colorTerm, const char* noColor) {
  if ((noColor != nullptr && *noColor != '\0') || !TerminalDrawsScreens(term)) return false;
  if (colorTerm != nullptr && *colorTerm != '\0') return true;
#ifdef _WIN32
  if (term == nullptr || *term == '\0') return true;  // the console
#endif
  const std::string_view name(term);
  static constexpr std::array<std::string_view, 12> kColourTerminals = {
      "xterm", "screen", "tmux", "rxvt", "linux", "vt220", "alacritty", "kitty", "foot", "st", "putty", "konsole"};
  if (name.find("color") != std::string_view::npos) return true;
  for (const std::string_view family : kColourTerminals) {
    if (name.starts_with(family)) return true;
  }
  return false;
}

#ifdef _WIN32

// The console takes a terminal's escape sequences in its virtual-terminal mode.
ScreenTerminal::ScreenTerminal(std::ostream& out, int descriptor) : out_(out), descriptor_(descriptor) {
  const HANDLE console = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_));
  DWORD mode = 0;
  if (::GetConsoleMode(console, &mode)) {
    savedMode_ = mode;
    restore_ = ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }
  out_ << kEnter << std::flush;
}

ScreenTerminal::~ScreenTerminal() {
  out_ << kLeave << std::flush;
  if (restore_) ::SetConsoleMode(reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_)), savedMode_);
}

TerminalSize ScreenTerminal::Size() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_)), &info)) return {};
  return {static_cast<unsigned>(info.srWindow.Right - info.srWindow.Left + 1),
          static_cast<unsigned>(info.srWindow.Bottom - info.srWindow.Top + 1)};
}

#else

ScreenTerminal::ScreenTerminal(std::ostream& out, int descriptor) : out_(out), descriptor_(descriptor) {
  out_ << kEnter << std::flush;
}

ScreenTerminal::~ScreenTerminal() { out_ << kLeave << std::flush; }

TerminalSize ScreenTerminal::Size() const {
  winsize size{};
  if (::ioctl(descriptor_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

#endif

void ScreenTerminal::Show(const std::vector<std::string>& lines, TerminalSize size) {
  std::string frame;
  if (size.width != shownSize_.width || size.height != shownSize_.height) {
    frame += "\x1b[2J";
    shown_.clear();
    shownSize_ = size;
  }
  const size_t rows = std::max(lines.size(), shown_.size());
  for (size_t i = 0; i < rows; ++i) {
    const std::string& line = i < lines.size() ? lines[i] : std::string();
    if (i < shown_.size() && shown_[i] == line) continue;
    // Cleared before it is written: with wrap off the cursor stays on the last column after a full
    // line, where clearing to the end of the line would take that column's character away.
    frame += "\x1b[" + std::to_string(i + 1) + ";1H\x1b[2K" + line + "\x1b[0m";
  }
  shown_ = lines;
  if (!frame.empty()) out_ << frame << std::flush;
}

}  // namespace virdanix::player
