#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace tarnovel::platform;

namespace {

const QueueSpecificKey outerKey{"outerQueueKey"};
const QueueSpecificKey innerKey{"innerQueueKey"};

}  // namespace

// Several threads queue work at once: each producer's items run in its order,
// nothing runs concurrently, and nothing is lost.
TEST(SerialQueue, FirstInFirstOutAcrossProducersAndNeverConcurrent) {
  RealScheduler scheduler(4);
  auto queue = scheduler.makeSerialQueue(queueLabel(".fifo"));
  constexpr int producers = 4;
  constexpr int perProducer = 2000;
  std::vector<std::pair<int, int>> order;  // written only by queue work
  std::atomic<int> inFlight{0};
  std::atomic<bool> overlapped{false};
  Group done(scheduler);

  std::vector<std::thread> threads;
  for (int p = 0; p < producers; ++p) {
    threads.emplace_back([&, p] {
      for (int i = 0; i < perProducer; ++i) {
        queue->async(done, [&, p, i] {
          if (inFlight.fetch_add(1) != 0) overlapped = true;
          order.emplace_back(p, i);
          inFlight.fetch_sub(1);
        });
      }
    });
  }
  for (auto& t : threads) t.join();
  done.wait();

  EXPECT_FALSE(overlapped);
  ASSERT_EQ(order.size(), std::size_t{producers * perProducer});
  std::vector<int> next(producers, 0);
  for (auto [p, i] : order) {
    ASSERT_EQ(i, next[p]) << "producer " << p;
    ++next[p];
  }
}

// A synchronous call waits for the work queued before it, runs on the
// calling thread, and sees every queue it runs inside, as the tags show.
TEST(SerialQueue, SyncRunsAfterEarlierWorkAndSeesQueueValuesThroughNesting) {
  RealScheduler scheduler(2);
  auto outer = scheduler.makeSerialQueue(queueLabel(".outer"));
  auto inner = scheduler.makeSerialQueue(queueLabel(".inner"));
  outer->setSpecific(outerKey, "outerQueueIdentifierValue");
  inner->setSpecific(innerKey, "innerQueueIdentifierValue");

  Semaphore release(0, scheduler);
  std::vector<int> order;
  inner->async([&] {
    release.wait();
    order.push_back(1);
  });

  const auto caller = std::this_thread::get_id();
  std::thread releaser([&] { release.signal(); });
  const int answer = outer->sync([&] {
    EXPECT_TRUE(outer->isCurrent());
    EXPECT_FALSE(inner->isCurrent());
    return inner->sync([&] {
      order.push_back(2);
      EXPECT_EQ(std::this_thread::get_id(), caller);
      EXPECT_TRUE(inner->isCurrent());
      EXPECT_TRUE(outer->isCurrent());
      EXPECT_EQ(Queue::currentSpecific(innerKey), "innerQueueIdentifierValue");
      EXPECT_EQ(Queue::currentSpecific(outerKey), "outerQueueIdentifierValue");
      EXPECT_TRUE(Queue::currentSpecificEquals(outerKey, "outerQueueIdentifierValue"));
      EXPECT_FALSE(Queue::currentSpecificEquals(outerKey, "innerQueueIdentifierValue"));
      return 42;
    });
  });
  releaser.join();

  EXPECT_EQ(answer, 42);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_FALSE(outer->isCurrent());
  EXPECT_EQ(Queue::currentSpecific(outerKey), std::nullopt);
  EXPECT_EQ(outer->specific(outerKey), "outerQueueIdentifierValue");
  EXPECT_EQ(outer->specific(innerKey), std::nullopt);

  // Async work sees its queue's value too.
  auto seen = inner->sync([] { return Queue::currentSpecific(innerKey); });
  EXPECT_EQ(seen, "innerQueueIdentifierValue");
}

TEST(SerialQueue, SyncOnVirtualTimeRunsEarlierWorkFirst) {
  VirtualScheduler time;
  auto queue = time.makeSerialQueue(queueLabel(".virtual"));
  std::vector<int> order;
  queue->async([&] { order.push_back(1); });
  queue->async([&] { order.push_back(2); });
  queue->sync([&] { order.push_back(3); });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SerialQueueDeathTest, SyncOntoTheCurrentQueueStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        VirtualScheduler time;
        auto queue = time.makeSerialQueue(queueLabel(".self"));
        queue->sync([&] { queue->sync([] {}); });
      },
      "Synchronous call onto queue \"org.tarnovel.Tarnovel.self\" from work running on it would never "
      "return");
  EXPECT_DEATH(
      {
        VirtualScheduler time;
        auto a = time.makeSerialQueue(queueLabel(".a"));
        auto b = time.makeSerialQueue(queueLabel(".b"));
        a->sync([&] { b->sync([&] { a->sync([] {}); }); });
      },
      "queue \"org.tarnovel.Tarnovel.a\"");
  EXPECT_DEATH(
      {
        VirtualScheduler time;
        time.mainQueue()->sync([] {});
      },
      "onto the main queue from the main thread");
  EXPECT_DEATH(
      {
        VirtualScheduler time;
        auto queue = time.makeSerialQueue(queueLabel(".check"));
        queue->assertCurrent();
      },
      "Not running on queue \"org.tarnovel.Tarnovel.check\"");
}

TEST(Queue, MainQueueSyncFromAnotherThreadRunsOnTheMainLoop) {
  RealScheduler scheduler(2);
  auto background = scheduler.makeSerialQueue(queueLabel(".background"));
  std::thread::id ranOn;
  bool wasMainCurrent = false;
  background->async([&] {
    scheduler.mainQueue()->sync([&] {
      ranOn = std::this_thread::get_id();
      wasMainCurrent = scheduler.mainQueue()->isCurrent();
    });
    scheduler.mainRunLoop().stop();
  });
  scheduler.mainRunLoop().run(kDefaultRunLoopMode, kDistantFuture);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(wasMainCurrent);
}

TEST(Queue, GlobalQueuesRunConcurrently) {
  RealScheduler scheduler(2);
  // Two items that each wait for the other can only finish side by side.
  Semaphore first(0, scheduler), second(0, scheduler);
  Group done(scheduler);
  scheduler.globalQueue()->async(done, [&] {
    first.signal();
    second.wait();
  });
  scheduler.globalQueue(QoS::utility)->async(done, [&] {
    second.signal();
    first.wait();
  });
  done.wait();
  EXPECT_TRUE(scheduler.globalQueue()->sync([&] { return scheduler.globalQueue()->isCurrent(); }));
}

// Queued work keeps its queue alive; a scheduler that goes away destroys the
// work that has not run, releasing what it holds.
TEST(Queue, LifetimeOfQueuedWork) {
  auto token = std::make_shared<int>(0);
  {
    VirtualScheduler time;
    std::weak_ptr<Queue> weak;
    bool ran = false;
    {
      auto queue = time.makeSerialQueue(queueLabel(".dropped"));
      weak = queue;
      queue->async([&ran] { ran = true; });
    }
    EXPECT_FALSE(weak.expired());
    time.runUntilIdle();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(weak.expired());

    auto queue = time.makeSerialQueue(queueLabel(".pending"));
    queue->async([token] {});
    queue->asyncAfter(time.now() + kNanosPerSecond, [token] {});
    time.mainQueue()->async([token] {});
    queue.reset();
    EXPECT_EQ(token.use_count(), 4);
  }
  EXPECT_EQ(token.use_count(), 1);

  {
    RealScheduler scheduler(2);
    auto queue = scheduler.makeSerialQueue(queueLabel(".real-pending"));
    Semaphore started(0, scheduler), release(0, scheduler);
    queue->async([started, release] {
      started.signal();
      release.wait();
    });
    started.wait();
    queue->async([token] {});
    queue->asyncAfter(scheduler.now() + 3600 * kNanosPerSecond, [token] {});
    queue.reset();
    EXPECT_EQ(token.use_count(), 3);
    release.signal();
  }
  EXPECT_EQ(token.use_count(), 1);
}

// Work that holds its own queue (directly, or through a cancelled timer whose
// cancel handler still waits on the queue) is dropped with the scheduler
// rather than keeping both alive and stopping the program.
TEST(Scheduler, DestroyingASchedulerDropsQueuedWorkThatHoldsItsOwnQueue) {
  auto token = std::make_shared<int>(0);
  {
    VirtualScheduler time;
    auto queue = time.makeSerialQueue(queueLabel(".cycle"));
    queue->async([queue, token] {});
    auto timer = TimerSource::make(queue);
    timer->setEventHandler([] {});
    timer->setCancelHandler([token] {});
    timer->resume();
    timer->cancel();
    timer.reset();
    queue.reset();
    EXPECT_EQ(token.use_count(), 3);
  }
  EXPECT_EQ(token.use_count(), 1);
}

TEST(SchedulerDeathTest, DestroyingASchedulerBeforeItsQueuesStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::shared_ptr<Queue> kept;
        {
          VirtualScheduler time;
          kept = time.makeSerialQueue(queueLabel(".kept"));
        }
      },
      "A scheduler was destroyed while 1 queues");
}
