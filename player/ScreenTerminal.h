#pragma once
// The live screen on a terminal: the alternate screen, with no cursor and no line wrap, while the
// song plays, and the terminal as it was afterwards (the destructor runs on every way out). Each frame
// rewrites only the lines that changed, and all of them after a resize.
#include <iosfwd>
#include <string>
#include <vector>

namespace virdanix::player {

struct TerminalSize {
  unsigned width = 80;
  unsigned height = 24;
};

// Whether the screen can be drawn: a terminal that takes cursor movement (TERM set, not "dumb"; on
// Windows the console takes it, unless TERM says "dumb").
bool TerminalDrawsScreens(const char* term);

// Whether it has colours, and the user has not asked for none (NO_COLOR set to anything but "").
bool TerminalHasColours(const char* term, const char* colorTerm, const char* noColor);

class ScreenTerminal {
 public:
  // `out` writes to the terminal `descriptor`.
  ScreenTerminal(std::ostream& out, int descriptor);
  ~ScreenTerminal();
  ScreenTerminal(const ScreenTerminal&) = delete;
  ScreenTerminal& operator=(const ScreenTerminal&) = delete;

  // As the terminal says now; 80 x 24 when it does not say.
  TerminalSize Size() const;

  // Draws `lines` composed for `size`.
  void Show(const std::vector<std::string>& lines, TerminalSize size);

 private:
  std::ostream& out_;
  int descriptor_;
  std::vector<std::string> shown_;
  TerminalSize shownSize_{0, 0};
#ifdef _WIN32
  unsigned long savedMode_ = 0;  // the console's output mode
  bool restore_ = false;
#endif
};

}  // namespace virdanix::player
