#include "machine/CpuLock.h"

namespace virdanix::machine {

bool CpuLock::try_lock() {
  const Owner self = Self();
  if (owner_.load(std::memory_order_relaxed) == self) {
    ++depth_;
    return true;
  }
  Owner expected = kFree;
  if (!owner_.compare_exchange_strong(expected, self, std::memory_order_acquire, std::memory_order_relaxed)) {
    return false;
  }
  depth_ = 1;
  return true;
}

void CpuLock::Acquire() {
  const Owner self = Self();
  Owner expected = kFree;
  if (owner_.compare_exchange_strong(expected, self, std::memory_order_acquire, std::memory_order_relaxed)) {
    depth_ = 1;
    return;
  }
  waiting_.fetch_add(1, std::memory_order_seq_cst);
  for (;;) {
    expected = kFree;
    if (owner_.compare_exchange_strong(expected, self, std::memory_order_seq_cst, std::memory_order_seq_cst)) break;
    owner_.wait(expected, std::memory_order_seq_cst);
  }
  waiting_.fetch_sub(1, std::memory_order_relaxed);
  depth_ = 1;
}

// The release and the look at waiting_ are both sequentially consistent, so a waiter that has
// announced itself is seen here, or it sees the lock free before it sleeps.
void CpuLock::Release() {
  owner_.store(kFree, std::memory_order_seq_cst);
  if (waiting_.load(std::memory_order_seq_cst) != 0) owner_.notify_all();
}

}  // namespace virdanix::machine
