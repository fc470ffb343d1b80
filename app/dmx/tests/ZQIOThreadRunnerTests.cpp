#include "app/dmx/ZQIOThreadRunner.h"

#include "platform/dispatch/Group.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <array>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace tarnovel;

namespace {

// Blocks until everything handed over before it has run on the thread.
void drain(ZQIOThreadRunner& runner) {
  platform::Semaphore done(0);
  runner.doOnIOThread([&] { done.signal(); });
  done.wait();
}

}  // namespace

// Four threads hand over blocks at once: every block runs on the I/O thread,
// one at a time, and each thread's blocks run in the order it handed them
// over, however the threads interleave.
TEST(ZQIOThreadRunner, BlocksFromSeveralThreadsRunOneAtATimeInTheirOrder) {
  ZQIOThreadRunner runner;
  constexpr int kThreads = 4;
  constexpr int kBlocks = 500;
  std::vector<std::pair<int, int>> ran;  // touched only on the I/O thread
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> offThread{false};
  {
    std::vector<std::jthread> producers;
    for (int t = 0; t < kThreads; ++t)
      producers.emplace_back([&, t] {
        for (int i = 0; i < kBlocks; ++i)
          runner.doOnIOThread([&, t, i] {
            if (running.fetch_add(1) != 0) overlapped = true;
            if (!runner.isOnIOThread() || std::this_thread::get_id() != runner.IOThread()) offThread = true;
            ran.emplace_back(t, i);
            running.fetch_sub(1);
          });
      });
  }
  drain(runner);
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(offThread);
  ASSERT_EQ(ran.size(), std::size_t{kThreads * kBlocks});
  std::array<int, kThreads> next{};
  for (const auto& [t, i] : ran) {
    EXPECT_EQ(i, next[t]) << "thread " << t;
    next[t] = i + 1;
  }
}

// From the I/O thread itself a block runs at once, inside the call; from any
// other thread it runs later, after the call has returned.
TEST(ZQIOThreadRunner, ABlockHandedOverOnTheThreadRunsBeforeTheCallReturns) {
  ZQIOThreadRunner runner;
  std::vector<std::string> log;  // touched only on the I/O thread
  runner.doOnIOThread([&] {
    log.push_back("outer begins");
    runner.doOnIOThread([&] { log.push_back("inner"); });
    log.push_back("outer ends");
  });
  drain(runner);
  EXPECT_EQ(log, (std::vector<std::string>{"outer begins", "inner", "outer ends"}));

  platform::Semaphore release(0);
  std::atomic<bool> ran{false};
  runner.doOnIOThread([&] { release.wait(); });  // holds the thread
  runner.doOnIOThread([&] { ran = true; });
  EXPECT_FALSE(ran) << "a block from another thread ran inside doOnIOThread";
  release.signal();
  drain(runner);
  EXPECT_TRUE(ran);
}

TEST(ZQIOThreadRunner, TheSharedRunnerIsOneNamedThread) {
  ZQIOThreadRunner& shared = ZQIOThreadRunner::sharedInstance();
  EXPECT_EQ(&shared, &ZQIOThreadRunner::sharedInstance());
  std::string name;
  platform::Semaphore done(0);
  shared.doOnIOThread([&] {
    std::array<char, 16> buffer{};
    ::pthread_getname_np(::pthread_self(), buffer.data(), buffer.size());
    name = buffer.data();
    done.signal();
  });
  done.wait();
  EXPECT_EQ(name, "ZQIOThread");
  EXPECT_NE(shared.IOThread(), std::this_thread::get_id());
}

TEST(ZQIOThreadRunnerDeathTest, AnEmptyBlockIsAProgrammingError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(ZQIOThreadRunner::sharedInstance().doOnIOThread(platform::Work{}),
               "doOnIOThread was given no block to run");
}
