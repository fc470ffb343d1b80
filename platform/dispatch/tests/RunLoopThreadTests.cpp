#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace tarnovel::platform;

// Work handed over from other threads runs on the thread, in order; work
// handed over on the thread runs at once, inside the call.
TEST(RunLoopThread, PerformRunsInOrderOrAtOnceWhenOnTheThread) {
  std::vector<std::string> log;  // touched only on the I/O thread
  Semaphore done(0);
  std::thread::id ranOn;
  {
    RunLoopThread io("ZQIOThread");
    EXPECT_FALSE(io.isCurrent());
    for (int i = 0; i < 50; ++i) io.perform([&log, i] { log.push_back(std::to_string(i)); });
    io.perform([&] {
      ranOn = std::this_thread::get_id();
      EXPECT_TRUE(io.isCurrent());
      log.push_back("outer begins");
      io.perform([&] { log.push_back("nested"); });
      log.push_back("outer ends");
      done.signal();
    });
    done.wait();
    EXPECT_EQ(ranOn, io.threadID());
    EXPECT_NE(ranOn, std::this_thread::get_id());

    // Handed over just before the thread is destroyed: still runs.
    io.perform([&] { log.push_back("last"); });
  }
  ASSERT_EQ(log.size(), 54u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(log[i], std::to_string(i));
  EXPECT_EQ(log[50], "outer begins");
  EXPECT_EQ(log[51], "nested");
  EXPECT_EQ(log[52], "outer ends");
  EXPECT_EQ(log[53], "last");
}

TEST(RunLoopThread, TimersOfItsRunLoopFireOnIt) {
  RunLoopThread thread("timer-thread");
  Semaphore fired(0);
  std::thread::id firedOn;
  auto timer = thread.runLoop().addTimer(thread.runLoop().scheduler().now(), 0, {kDefaultRunLoopMode},
                                         [&](RunLoopTimer&) {
                                           firedOn = std::this_thread::get_id();
                                           fired.signal();
                                         });
  fired.wait();
  EXPECT_EQ(firedOn, thread.threadID());
}
