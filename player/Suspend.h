#pragma once
// Ctrl+Z (SIGTSTP) while the live player holds the terminal: the handler only notes it, and the play
// loop gives the terminal back (normal screen, cursor, line editing) before it stops as the shell
// expects; when continued it takes the terminal again, if it is in the foreground then. Windows has
// no Ctrl+Z for a console program: there it is never asked.
#include <csignal>

namespace virdanix::player {

class SuspendKey {
 public:
  // Takes SIGTSTP for the life of the object, unless it was ignored (then it stays so).
  SuspendKey();
  ~SuspendKey();
  SuspendKey(const SuspendKey&) = delete;
  SuspendKey& operator=(const SuspendKey&) = delete;

  bool Requested() const;

  // Stops the process as SIGTSTP does by default; returns when it is continued.
  void StopNow();

 private:
#ifndef _WIN32
  struct sigaction previous_ {};
  bool taken_ = false;
#endif
};

}  // namespace virdanix::player
