#pragma once
// The signals that ask a program to stop: Ctrl+C (SIGINT), SIGTERM (what `timeout` and service
// managers send) and SIGHUP (a closed terminal). Every program takes them the same way: the handler
// only notes the signal; the run stops at its next safe point, completes or removes what it was
// writing, says where it stopped, and exits with ExitForSignal. Each program sets this up once, in
// main before it makes any file, so that no signal can fall between the first file and the handler.
#include <array>
#include <atomic>
#include <csignal>

namespace virdanix::host {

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
  // "SIGINT", "SIGTERM" or "SIGHUP".
  static const char* Name(int signal);

 private:
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, kSignals.size()> previous_{};
};

}  // namespace virdanix::host
