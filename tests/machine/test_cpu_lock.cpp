// The CPU lock: recursive for its holder, exclusive between threads, and honest about who holds it
// when one thread runs the machine.
#include <gtest/gtest.h>

#include <thread>

#include "machine/CpuLock.h"

namespace virdanix::machine {
namespace {

bool TakenElsewhere(CpuLock& lock) {
  bool taken = false;
  std::thread other([&] {
    taken = lock.try_lock();
    if (taken) lock.unlock();
  });
  other.join();
  return taken;
}

TEST(CpuLock, HeldUntilTheLastUnlockOfItsHolder) {
  for (const bool oneThread : {false, true}) {
    SCOPED_TRACE(oneThread ? "one thread" : "two threads");
    CpuLock lock(oneThread);
    lock.lock();
    lock.lock();
    EXPECT_TRUE(lock.try_lock());
    lock.unlock();
    lock.unlock();
    EXPECT_FALSE(TakenElsewhere(lock));
    lock.unlock();
    EXPECT_TRUE(TakenElsewhere(lock));
  }
}

// Two threads that each add to one count under the lock lose none of the additions; each takes it
// both free and nested, and waits while the other holds it.
TEST(CpuLock, ThreadsTakeItInTurn) {
  CpuLock lock;
  constexpr int kRounds = 200000;
  long count = 0;
  auto work = [&] {
    for (int i = 0; i < kRounds; ++i) {
      lock.lock();
      lock.lock();
      count = count + 1;
      lock.unlock();
      lock.unlock();
    }
  };
  std::thread a(work);
  std::thread b(work);
  a.join();
  b.join();
  EXPECT_EQ(count, 2L * kRounds);
}

}  // namespace
}  // namespace virdanix::machine
