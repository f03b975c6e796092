#pragma once
// The live screen on a terminal, drawn by ncurses: the alternate screen with no cursor while the song
// plays, only what changed sent each frame, and the terminal as it was afterwards (the destructor runs
// on every way out) and while the player is suspended (Ctrl+Z).
#include <cstdio>
#include <vector>

#include "player/Screen.h"

struct screen;

namespace virdanix::player {

struct TerminalSize {
  unsigned width = 80;
  unsigned height = 24;
};

// Whether the screen can be drawn: a terminal that takes cursor movement (TERM set, not "dumb").
bool TerminalDrawsScreens(const char* term);

// Whether it has colours, and the user has not asked for none (NO_COLOR set to anything but "").
bool TerminalHasColours(const char* term, const char* colorTerm, const char* noColor);

class ScreenTerminal {
 public:
  // Takes the terminal `descriptor`; throws std::runtime_error when ncurses cannot.
  ScreenTerminal(int descriptor, bool colour);
  ~ScreenTerminal();
  ScreenTerminal(const ScreenTerminal&) = delete;
  ScreenTerminal& operator=(const ScreenTerminal&) = delete;

  // As the terminal says now; 80 x 24 when it does not say.
  TerminalSize Size() const;

  // Draws `lines` composed for `size`.
  void Show(const std::vector<ScreenLine>& lines, TerminalSize size);

  // Gives the terminal back as it was (Ctrl+Z), and takes it again with everything drawn anew (fg).
  // Take() is true when it took the terminal now.
  void Release();
  bool Take();

 private:
  int descriptor_;
  bool colour_;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  ::screen* screen_ = nullptr;
  bool released_ = false;
  TerminalSize shownSize_{0, 0};
#ifdef _WIN32
  std::vector<ScreenLine> shown_;  // what the console shows, to send only the lines that change
  unsigned long savedMode_ = 0;    // the console's output mode
#endif
};

}  // namespace virdanix::player
