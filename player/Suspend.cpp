/*
 * Turns Ctrl+Z into a flag: the SIGTSTP handler only sets an atomic bool that Requested reads.
 * StopNow restores the default action, unblocks SIGTSTP and raises it so the process stops, then
 * catches it again once continued.
 */
#include "player/Suspend.h"

#include <atomic>

namespace virdanix::player {

namespace {

std::atomic<bool> suspendAsked{false};

void OnSuspend(int) { suspendAsked.store(true); }

void Catch() {
  struct sigaction action {};
  action.sa_handler = OnSuspend;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, nullptr);
}

}  // namespace

SuspendKey::SuspendKey() {
  suspendAsked.store(false);
  sigaction(SIGTSTP, nullptr, &previous_);
  // A SIGTSTP that was ignored stays ignored and is never caught.
  taken_ = previous_.sa_handler != SIG_IGN;
  if (taken_) Catch();
}

SuspendKey::~SuspendKey() {
  if (taken_) sigaction(SIGTSTP, &previous_, nullptr);
}

bool SuspendKey::Requested() const { return suspendAsked.load(); }

void SuspendKey::StopNow() {
  suspendAsked.store(false);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, nullptr);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  Catch();
}

}  // namespace virdanix::player
