#include "host/process/StopSignals.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace virdanix::host::process {
namespace {

std::atomic<bool> gRequested{false};
std::atomic<int> gSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may touch only lock-free atomics");

extern "C" void OnStopSignal(int signal) {
  int none = 0;
  gSignal.compare_exchange_strong(none, signal);  // the first signal names the stop
  gRequested.store(true);
}

}  // namespace

#ifdef _WIN32

namespace {
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      OnStopSignal(SIGINT);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Returning would end the process at once: the run ends it when it has stopped cleanly.
      OnStopSignal(kHangUpSignal);
      ::Sleep(INFINITE);
      return TRUE;
    default: return FALSE;
  }
}
}  // namespace

StopSignals::StopSignals() {
  gRequested.store(false);
  gSignal.store(0);
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  std::signal(SIGTERM, OnStopSignal);
}

StopSignals::~StopSignals() {
  std::signal(SIGTERM, SIG_DFL);
  ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

#else

namespace {

struct sigaction StopAction() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  // Restarted system calls: a write to a pipe that the signal interrupts goes on instead of failing.
  // Waits that must wake up for the signal (poll, condition variables) have a timeout of their own.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  return action;
}

}  // namespace

StopSignals::StopSignals() {
  gRequested.store(false);
  gSignal.store(0);
  const struct sigaction action = StopAction();
  for (size_t k = 0; k < kSignals.size(); ++k) {
    sigaction(kSignals[k], nullptr, &previous_[k]);
    if (previous_[k].sa_handler != SIG_IGN) sigaction(kSignals[k], &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &previousFileSize_);
}

StopSignals::~StopSignals() {
  for (size_t k = 0; k < kSignals.size(); ++k) sigaction(kSignals[k], &previous_[k], nullptr);
  sigaction(SIGXFSZ, &previousFileSize_, nullptr);
}

#endif

const std::atomic<bool>& StopSignals::Requested() { return gRequested; }

int StopSignals::Signal() { return gSignal.load(); }

const char* StopSignals::Name(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case kHangUpSignal: return "SIGHUP";
#ifndef _WIN32
    case SIGQUIT: return "SIGQUIT";
    case SIGPIPE: return "SIGPIPE";
#endif
    default: return "a signal";
  }
}

}  // namespace virdanix::host::process
