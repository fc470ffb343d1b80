#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/tests/support/TestTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tarnovel::platform;

namespace {
using tarnovel::test::ms;
}

TEST(Group, WaitAndNotifyWhenAllWorkIsDone) {
  RealScheduler scheduler(2);
  Group group(scheduler);
  auto a = scheduler.makeSerialQueue(queueLabel(".a"));
  auto b = scheduler.makeSerialQueue(queueLabel(".b"));
  std::atomic<int> done{0};
  for (int i = 0; i < 100; ++i) (i % 2 ? a : b)->async(group, [&] { done.fetch_add(1); });
  Semaphore notified(0, scheduler);
  int notifications = 0;
  group.notify(a, [&] {
    ++notifications;
    notified.signal();
  });
  group.wait();
  EXPECT_EQ(done.load(), 100);
  notified.wait();
  a->sync([] {});
  EXPECT_EQ(notifications, 1);

  // Notifying an idle group queues the work at once.
  group.notify(b, [&] { notified.signal(); });
  notified.wait();
}

// On virtual time a wait with a timeout moves the clock, firing what falls
// due on the way; it ends at the deadline or as soon as the count is zero.
TEST(Group, TimedWaitsOnVirtualTime) {
  VirtualScheduler time;
  const HostTime t0 = time.now();
  Group group(time);
  group.enter();
  EXPECT_FALSE(group.waitFor(50 * ms));
  EXPECT_EQ(time.now(), t0 + 50 * ms);

  time.globalQueue()->asyncAfter(t0 + 80 * ms, [group] { group.leave(); });
  EXPECT_TRUE(group.waitUntil(t0 + 200 * ms));
  EXPECT_EQ(time.now(), t0 + 80 * ms);
  group.wait();  // already zero
}

TEST(Semaphore, SignalsAreCountedAndTimedWaitsExpire) {
  VirtualScheduler time;
  Semaphore semaphore(2, time);
  EXPECT_TRUE(semaphore.waitFor(0));
  semaphore.wait();
  EXPECT_FALSE(semaphore.waitFor(10 * ms));
  semaphore.signal();
  semaphore.signal();
  EXPECT_TRUE(semaphore.waitFor(0));
  EXPECT_TRUE(semaphore.waitFor(0));
  EXPECT_FALSE(semaphore.waitFor(0));

  // Signalled from another thread while the owner waits without timeout.
  std::thread signaller([&] { semaphore.signal(); });
  semaphore.wait();
  signaller.join();
}

// Workers that block in our own waits do not starve the pool: with two base
// workers, six items that all wait for a seventh still finish.
TEST(Pool, BlockedWorkersDoNotStarveOtherWork) {
  RealScheduler scheduler(2);
  Semaphore gate(0, scheduler);
  Group group(scheduler);
  constexpr int waiters = 6;
  for (int i = 0; i < waiters; ++i) scheduler.globalQueue()->async(group, [&] { gate.wait(); });
  scheduler.globalQueue(QoS::background)->async(group, [&] {
    for (int i = 0; i < waiters; ++i) gate.signal();
  });
  group.wait();
}

TEST(GroupDeathTest, LeavingMoreOftenThanEnteredStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        VirtualScheduler time;
        Group group(time);
        group.leave();
      },
      "left more often than entered");
}

TEST(Locks, ScopedSectionsExcludeEachOther) {
  UnfairLock unfair;
  NamedLock named("ZQOLAClientRunner");
  long unfairCount = 0;
  long namedCount = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        unfair.withLock([&] { ++unfairCount; });
        std::lock_guard guard(named);
        ++namedCount;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(unfairCount, 40000);
  EXPECT_EQ(namedCount, 40000);
  EXPECT_EQ(named.withLock([&] { return named.isHeldByCurrentThread(); }), true);
  EXPECT_FALSE(named.isHeldByCurrentThread());
}

TEST(Locks, TryLockFailsWhileAnotherThreadHoldsIt) {
  NamedLock lock("_specLock");
  lock.lock();
  bool otherGotIt = true;
  std::thread other([&] { otherGotIt = lock.tryLock(); });
  other.join();
  EXPECT_FALSE(otherGotIt);
  EXPECT_FALSE(lock.tryLock());  // not recursive
  lock.unlock();
  EXPECT_TRUE(lock.tryLock());
  lock.unlock();
}

TEST(LocksDeathTest, MisuseNamesTheLock) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        NamedLock lock("FixtureItemGoboImageCache _maskImagesCacheLock");
        lock.lock();
        lock.lock();
      },
      "Lock \"FixtureItemGoboImageCache _maskImagesCacheLock\" locked twice by the same thread");
  EXPECT_DEATH(
      {
        UnfairLock lock;
        lock.unlock();
      },
      "unlocked by a thread that does not hold it");
}

TEST(SerialExecutor, CallsRunIsolatedAndNestedCallsDoNotDeadlock) {
  RealScheduler scheduler(2);
  SerialExecutor executor(queueLabel(".actor"), scheduler);
  EXPECT_FALSE(executor.isIsolated());
  const int result = executor.call([&] {
    executor.assertIsolated();
    return executor.call([&] { return executor.isIsolated() ? 7 : 0; });
  });
  EXPECT_EQ(result, 7);

  std::vector<int> order;
  for (int i = 0; i < 10; ++i) executor.enqueue([&order, i] { order.push_back(i); });
  executor.call([] {});
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}
