#pragma once
// The lock behind the CPU's interrupt flag. It is recursive, as a handler's port accesses nest inside
// the timeline's hold, and it is taken on every port access of the timer and the card. A thread that
// already holds it pays one comparison. Where two threads run the machine (the live host's audio
// thread and main thread) taking it free costs one atomic exchange and a thread that finds it held
// waits; where one thread runs the machine, taking and leaving it are plain stores.
#include <atomic>
#include <cstdint>

namespace virdanix::machine {

// Its address names the thread.
inline thread_local char tCpuLockThreadMark;

class CpuLock {
 public:
  // `oneThread`: the machine is run by one thread only, so no other can be taking the lock at once.
  explicit CpuLock(bool oneThread = false) : oneThread_(oneThread) {}

  // Only this thread ever stores its own name in owner_, so a relaxed load that finds it is certain.
  void lock() {
    const Owner owner = owner_.load(std::memory_order_relaxed);
    if (owner == Self()) {
      ++depth_;
    } else if (oneThread_ && owner == kFree) {
      owner_.store(Self(), std::memory_order_relaxed);
      depth_ = 1;
    } else {
      Acquire();
    }
  }
  bool try_lock();
  void unlock() {
    if (--depth_ > 0) return;
    if (oneThread_) {
      owner_.store(kFree, std::memory_order_relaxed);
    } else {
      Release();
    }
  }

 private:
  using Owner = uintptr_t;
  static constexpr Owner kFree = 0;
  static Owner Self() { return reinterpret_cast<Owner>(&tCpuLockThreadMark); }
  void Acquire();
  void Release();

  const bool oneThread_;
  std::atomic<Owner> owner_{kFree};
  std::atomic<uint32_t> waiting_{0};
  uint32_t depth_ = 0;  // touched only by the owner
};

}  // namespace virdanix::machine
