#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTest.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tarnovel::platform::ui {
namespace {

class MainLoopTests : public test::UiTest {};

TEST_F(MainLoopTests, WorkQueuedFromAWorkerRunsOnTheMainThreadInOneQtTurn) {
  // The application's own attachment: the real scheduler's main queue on
  // Qt's loop, as when the application runs.
  Scheduler& real = Scheduler::real();
  const auto mainThread = std::this_thread::get_id();
  std::vector<std::thread::id> ranOn;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) real.mainQueue()->async([&] { ranOn.push_back(std::this_thread::get_id()); });
  });
  worker.join();
  EXPECT_TRUE(ranOn.empty());
  // One turn: Qt delivers the wake-up that the first async posted.
  QCoreApplication::processEvents();
  ASSERT_EQ(ranOn.size(), 3u);
  for (const auto& id : ranOn) EXPECT_EQ(id, mainThread);
}

TEST_F(MainLoopTests, ABoundedRunOfTheMainLoopLetsQtDeliverItsEventsMeanwhile) {
  // The output curtain's wait: the main run loop runs until a deadline (real
  // time, as the output it waits for), and Qt goes on delivering its own
  // events while nothing else is due.
  Scheduler& real = Scheduler::real();
  bool qtTimerFired = false;
  int work = 0;
  QTimer::singleShot(0, [&] { qtTimerFired = true; });
  std::thread worker([&] { real.mainQueue()->async([&] { ++work; }); });
  worker.join();
  const HostTime start = real.now();
  const HostTime deadline = start + 30'000'000;
  real.mainRunLoop().run(kDefaultRunLoopMode, deadline);
  EXPECT_GE(real.now(), deadline);
  EXPECT_TRUE(qtTimerFired);
  EXPECT_EQ(work, 1);
}

TEST_F(MainLoopTests, ABurstOfWorkPostsOneWakeUp) {
  const auto before = mainLoop().wakeUpsPosted();
  int ran = 0;
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) scheduler().mainQueue()->async([&] { ++ran; });
  });
  worker.join();
  EXPECT_EQ(mainLoop().wakeUpsPosted() - before, 1u);
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, 50);
}

TEST_F(MainLoopTests, EventTrackingTimersFireOnlyWhileAMenuIsOpen) {
  Window* window = makeWindow();
  RunLoop& loop = scheduler().mainRunLoop();
  int tracking = 0, normal = 0, common = 0;
  const std::uint64_t period = 100'000'000;
  auto trackingTimer = loop.addTimer(scheduler().now() + period, period, {kEventTrackingRunLoopMode},
                                     [&](RunLoopTimer&) { ++tracking; });
  auto defaultTimer = loop.addTimer(scheduler().now() + period, period, {kDefaultRunLoopMode},
                                    [&](RunLoopTimer&) { ++normal; });
  auto commonTimer = loop.addTimer(scheduler().now() + period, period, {kCommonRunLoopModes},
                                   [&](RunLoopTimer&) { ++common; });

  auto menu = Menu::make("Menu");
  menu->addItem(MenuItem::make("One"));
  menu->popUp(nullptr, QPoint(20, 20), window);
  processEvents();
  ASSERT_TRUE(menu->isOpen());
  EXPECT_TRUE(EventTrackingScope::isTracking());
  EXPECT_EQ(loop.currentMode(), kEventTrackingRunLoopMode);

  int mainQueueWork = 0;
  for (int i = 0; i < 3; ++i) {
    scheduler().mainQueue()->async([&] { ++mainQueueWork; });
    advance(0.1);
  }
  EXPECT_EQ(tracking, 3);
  EXPECT_EQ(normal, 0);
  EXPECT_EQ(common, 3);
  EXPECT_EQ(mainQueueWork, 3);

  menu->cancelTracking();
  processEvents();
  EXPECT_FALSE(EventTrackingScope::isTracking());
  EXPECT_EQ(loop.currentMode(), kDefaultRunLoopMode);
  // The default-mode timer skipped the firings it missed and fired once
  // when the menu closed; then it fires every period.
  EXPECT_EQ(normal, 1);
  for (int i = 0; i < 2; ++i) advance(0.1);
  EXPECT_EQ(tracking, 3);
  EXPECT_EQ(normal, 3);
  EXPECT_EQ(common, 5);
  trackingTimer->invalidate();
  defaultTimer->invalidate();
  commonTimer->invalidate();
}

TEST_F(MainLoopTests, CoalescedWorkRunsOnceAtTheEndOfTheTurn) {
  int runs = 0;
  int observed = 0;
  auto token = EndOfTurn::observe([&] { ++observed; });
  const int key = 0;
  scheduler().mainQueue()->async([&] {
    for (int i = 0; i < 3; ++i) EndOfTurn::coalesce(&key, [&] { ++runs; });
    EXPECT_EQ(runs, 0);
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(runs, 1);
  EXPECT_GE(observed, 1);
  token.reset();
  const int before = observed;
  EndOfTurn::run();
  EXPECT_EQ(observed, before);
}

TEST_F(MainLoopTests, DelayedPerformsRunInTheirModesAndCanBeCancelled) {
  int ended = 0, other = 0;
  const int owner = 0;
  DelayedPerforms::perform(&owner, "scrollingDidEnd", 0.1, [&] { ++ended; });
  DelayedPerforms::perform(&owner, "other", 0.1, [&] { ++other; });
  EXPECT_EQ(DelayedPerforms::pendingCount(&owner), 2u);
  advance(0.05);
  // A new gesture cancels the pending end and schedules its own.
  DelayedPerforms::cancel(&owner, "scrollingDidEnd");
  DelayedPerforms::perform(&owner, "scrollingDidEnd", 0.1, [&] { ++ended; });
  advance(0.06);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(other, 1);
  advance(0.05);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(DelayedPerforms::pendingCount(&owner), 0u);

  DelayedPerforms::perform(&owner, "gone", 0.1, [&] { ++ended; });
  DelayedPerforms::cancelAll(&owner);
  advance(0.2);
  EXPECT_EQ(ended, 1);
}

TEST_F(MainLoopTests, ADefaultModePerformWaitsForTheMenuToClose) {
  Window* window = makeWindow();
  int ran = 0;
  const int owner = 0;
  DelayedPerforms::perform(&owner, "later", 0.1, [&] { ++ran; });
  auto menu = Menu::make();
  menu->addItem(MenuItem::make("One"));
  menu->popUp(nullptr, QPoint(10, 10), window);
  processEvents();
  advance(0.2);
  EXPECT_EQ(ran, 0);
  menu->cancelTracking();
  processEvents();
  advance(0.01);
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace tarnovel::platform::ui
