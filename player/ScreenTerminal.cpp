/*
 * Draws composed screen lines through ncurses on one terminal descriptor, and decides from
 * environment strings whether a terminal can draw screens and show colours. The constructor builds
 * an ncurses screen on a duplicate of the descriptor, with input from /dev/null, and sets up four
 * colour pairs when colour stays on; the destructor ends and frees that screen. Show repaints the
 * lines with their inks, resizing ncurses first when the size differs from the last one shown.
 * Release and Take leave and re-enter curses mode around a suspension, and Show draws nothing
 * between them.
 */
#include "player/ScreenTerminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <stdexcept>
#include <string_view>

#include "player/Terminal.h"

// Last: its macros (move, clear, erase...) would take the standard headers' names.
#include <curses.h>

namespace virdanix::player {

namespace {

// Colour pairs, by ink.
constexpr short kGreenPair = 1, kYellowPair = 2, kRedPair = 3, kCyanPair = 4;

// The colour pairs named here exist only after the constructor's init_pair calls, which is why
// Show asks for these attributes only while colour_ is true.
attr_t Attributes(Ink ink) {
  switch (ink) {
    case Ink::kPlain: return A_NORMAL;
    case Ink::kBold: return A_BOLD;
    case Ink::kDim: return A_DIM;
    case Ink::kReverse: return A_REVERSE;
    case Ink::kGreen: return COLOR_PAIR(kGreenPair);
    case Ink::kYellow: return COLOR_PAIR(kYellowPair);
    case Ink::kRed: return COLOR_PAIR(kRedPair);
    case Ink::kCyan: return COLOR_PAIR(kCyanPair);
  }
  return A_NORMAL;
}

}  // namespace

bool TerminalDrawsScreens(const char* term) {
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

// NO_COLOR, when not empty, overrides everything, then any non-empty colorTerm means yes.
// Otherwise the TERM name decides: "xterm-256color" matches through "color" and also the "xterm"
// prefix, while "vt100" matches neither and gives false.
bool TerminalHasColours(const char* term, const char* colorTerm, const char* noColor) {
  if ((noColor != nullptr && *noColor != '\0') || !TerminalDrawsScreens(term)) return false;
  if (colorTerm != nullptr && *colorTerm != '\0') return true;
  const std::string_view name(term);
  static constexpr std::array<std::string_view, 12> kColourTerminals = {
      "xterm", "screen", "tmux", "rxvt", "linux", "vt220", "alacritty", "kitty", "foot", "st", "putty", "konsole"};
  if (name.find("color") != std::string_view::npos) return true;
  for (const std::string_view family : kColourTerminals) {
    if (name.starts_with(family)) return true;
  }
  return false;
}

// The duplicate lets the destructor's fclose close only the copy, so the caller's descriptor stays
// open.
ScreenTerminal::ScreenTerminal(int descriptor, bool colour) : descriptor_(descriptor), colour_(colour) {
  const int own = ::dup(descriptor_);
  out_ = own >= 0 ? ::fdopen(own, "w") : nullptr;
  in_ = std::fopen("/dev/null", "r");
  if (out_ != nullptr && in_ != nullptr) screen_ = ::newterm(nullptr, out_, in_);
  // A throwing constructor runs no destructor, so whatever files did open are closed here before
  // throwing.
  if (screen_ == nullptr) {
    if (out_ != nullptr) std::fclose(out_);
    if (in_ != nullptr) std::fclose(in_);
    throw std::runtime_error("cannot draw on the terminal");
  }
  ::typeahead(-1);  // the keys are read elsewhere: no frame waits for them
  ::curs_set(0);
  ::leaveok(stdscr, TRUE);
  // has_colors() can refuse even when colour was asked for; colour_ is then cleared so Show uses
  // A_NORMAL. The -1 background comes from use_default_colors(), which keeps the terminal's own
  // background.
  if (colour_ && ::has_colors()) {
    ::start_color();
    ::use_default_colors();
    ::init_pair(kGreenPair, COLOR_GREEN, -1);
    ::init_pair(kYellowPair, COLOR_YELLOW, -1);
    ::init_pair(kRedPair, COLOR_RED, -1);
    ::init_pair(kCyanPair, COLOR_CYAN, -1);
  } else {
    colour_ = false;
  }
}

ScreenTerminal::~ScreenTerminal() {
  // Release() has already called endwin() when released_ is set.
  if (!released_) ::endwin();
  ::delscreen(screen_);
  std::fclose(out_);
  std::fclose(in_);
}

TerminalSize ScreenTerminal::Size() const {
  winsize size{};
  // A failed ioctl or a zero width or height gives the default 80 x 24.
  if (::ioctl(descriptor_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return {};
  return {size.ws_col, size.ws_row};
}

void ScreenTerminal::Show(const std::vector<ScreenLine>& lines, TerminalSize size) {
  if (released_) return;
  // shownSize_ starts at 0 x 0, so the first Show always calls resizeterm.
  if (size.width != shownSize_.width || size.height != shownSize_.height) {
    ::resizeterm(static_cast<int>(size.height), static_cast<int>(size.width));
    shownSize_ = size;
  }
  // Each row is cleared to its end before it is written, so a shorter new line leaves no
  // characters from the old one; refresh() then sends only what changed.
  for (size_t y = 0; y < lines.size(); ++y) {
    ::move(static_cast<int>(y), 0);
    ::clrtoeol();
    for (const Span& span : lines[y].spans) {
      ::attrset(colour_ ? Attributes(span.ink) : A_NORMAL);
      ::addnstr(span.text.data(), static_cast<int>(span.text.size()));
    }
  }
  ::attrset(A_NORMAL);
  // Rows below the composed lines are cleared, e.g. when the new screen has fewer lines than the
  // last.
  if (lines.size() < size.height) {
    ::move(static_cast<int>(lines.size()), 0);
    ::clrtobot();
  }
  ::refresh();
}

void ScreenTerminal::Release() {
  if (released_) return;
  ::endwin();
  released_ = true;
}

// Take returns false while the screen is not released or when InForeground(descriptor_) is false.
// Marking curscr as unknown makes refresh() redraw everything.
bool ScreenTerminal::Take() {
  if (!released_ || !InForeground(descriptor_)) return false;
  released_ = false;
  ::clearok(curscr, TRUE);  // what was drawn is gone from the terminal
  ::refresh();
  return true;
}

}  // namespace virdanix::player
