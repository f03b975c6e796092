#include "host/process/StopSignals.h"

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

const std::atomic<bool>& StopSignals::Requested() { return gRequested; }

int StopSignals::Signal() { return gSignal.load(); }

const char* StopSignals::Name(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    case SIGPIPE: return "SIGPIPE";
    default: return "a signal";
  }
}

}  // namespace virdanix::host::process
