#pragma once
// The lock behind the CPU's interrupt flag. It is recursive, as a handler's port accesses nest inside
// the timeline's hold, and it is taken on every port access of the timer and the card. A thread that
// already holds it pays one comparison; taking it free costs one atomic exchange. Only a thread that
// finds it held by another waits (the live host's audio thread and main thread).
#include <atomic>
#include <cstdint>

namespace virdanix::machine {

// Its address names the thread.
inline thread_local char tCpuLockThreadMark;

class CpuLock {
 public:
  // Only this thread ever stores its own name in owner_, so a relaxed load that finds it is certain.
  void lock() {
    if (owner_.load(std::memory_order_relaxed) == Self()) {
      ++depth_;
      return;
    }
    Acquire();
  }
  bool try_lock();
  void unlock() {
    if (--depth_ > 0) return;
    Release();
  }

 private:
  using Owner = uintptr_t;
  static constexpr Owner kFree = 0;
  static Owner Self() { return reinterpret_cast<Owner>(&tCpuLockThreadMark); }
  void Acquire();
  void Release();

  std::atomic<Owner> owner_{kFree};
  std::atomic<uint32_t> waiting_{0};
  uint32_t depth_ = 0;  // touched only by the owner
};

}  // namespace virdanix::machine
