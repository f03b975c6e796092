#pragma once
// The signals that ask a program to stop: Ctrl+C (SIGINT), SIGTERM (what `timeout` and service
// managers send), SIGHUP (a closed terminal), Ctrl+\ (SIGQUIT) and SIGPIPE (a reader that went away).
// Every program takes them the same way: the handler only notes the signal; the run stops at its next
// safe point, completes or removes what it was writing, says where it stopped, and exits with
// ExitForSignal. A signal that the program was started with ignored (`nohup`, `&` in a script) stays
// ignored: the user chose that. Each program sets this up once, in main before it makes any file, so
// that no signal can fall between the first file and the handler.
// A file-size limit (ulimit -f) is taken as a full disk: SIGXFSZ is ignored while the object lives,
// so the write beyond the limit fails with EFBIG and the run fails as on ENOSPC, its unfinished
// files removed, instead of dying with them half written.
// On Windows the console asks instead: Ctrl+C and Ctrl+Break are taken as SIGINT, a closed console
// window, a logoff or a shutdown as SIGHUP (the system then waits a few seconds for the program).
#include <array>
#include <atomic>
#include <csignal>

namespace virdanix::host::process {

#ifdef _WIN32
inline constexpr int kHangUpSignal = 1;  // Windows has no SIGHUP: the number it has elsewhere
#else
inline constexpr int kHangUpSignal = SIGHUP;
#endif

class StopSignals {
 public:
  // Installs the handler for the life of the object, with any earlier request forgotten.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Raised by the first stop signal; for hosts and loops that poll it.
  static const std::atomic<bool>& Requested();
  // The signal that asked, 0 for none.
  static int Signal();
  // "SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT" or "SIGPIPE".
  static const char* Name(int signal);

 private:
#ifndef _WIN32
  static constexpr std::array<int, 5> kSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
  std::array<struct sigaction, kSignals.size()> previous_{};
  struct sigaction previousFileSize_ {};
#endif
};

}  // namespace virdanix::host::process
