// The frame clock of the progress displays on a manual display link, and
// the progress store's values and per-object notifications.

#include "app/ui/support/ProgressController.h"
#include "app/ui/support/ProgressStore.h"
#include "tests/ui/UiTest.h"

#include <cmath>

namespace tarnovel {
namespace {

using platform::UUID;

class ProgressControllerTests : public test::UiTest {
 protected:
  ProgressControllerTests() {
    queue = makeProgressCalculationQueue(scheduler());
    controller = std::make_shared<ProgressController>(
        scheduler(), queue,
        [this](double framesPerSecond, platform::ui::DisplayLink::Callback callback) {
          ++linksMade;
          askedRate = framesPerSecond;
          auto link = std::make_shared<platform::ui::ManualDisplayLink>(std::move(callback), framesPerSecond);
          links.push_back(link);
          return link;
        },
        [] { return 75.0; });
  }
  // Runs the progress queue, the main queue's hop and the way back.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      scheduler().runUntilIdle();
      processEvents();
    }
  }
  std::uint64_t add(ProgressController::FrameCallback callback) {
    std::uint64_t id = 0;
    queue->async([&] { id = controller->addClient(std::move(callback)); });
    settle();
    return id;
  }
  void remove(std::uint64_t id) {
    queue->async([&] { controller->removeClient(id); });
    settle();
  }
  // A frame shown 10 ms from now.
  void tick() {
    links.at(0)->tick(scheduler().now() + 10'000'000);
    settle();
  }

  std::shared_ptr<platform::Queue> queue;
  std::shared_ptr<ProgressController> controller;
  std::vector<std::shared_ptr<platform::ui::ManualDisplayLink>> links;
  int linksMade = 0;
  double askedRate = 0;
};

TEST_F(ProgressControllerTests, OneLinkServesEveryClientAndPausesWithoutThem) {
  std::vector<std::string> calls;
  std::vector<double> frameTimes;
  // Two registrations before the link exists still make one link.
  std::uint64_t first = 0, second = 0;
  queue->async([&] {
    first = controller->addClient([&](WallClockTime t) {
      calls.push_back("first");
      frameTimes.push_back(t.time);
    });
    EXPECT_EQ(controller->displayLink(), nullptr);  // made after a hop through the main queue
    second = controller->addClient([&](WallClockTime) { calls.push_back("second"); });
  });
  settle();
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  ASSERT_EQ(linksMade, 1);
  EXPECT_EQ(askedRate, 75.0);
  EXPECT_FALSE(links[0]->isPaused());
  EXPECT_EQ(queue->specific(progressCalculationQueueKey()), kProgressCalculationQueueIdentifierValue);

  tick();
  EXPECT_EQ(calls.size(), 2u);
  // The frame time is the presentation time on the wall clock: 10 ms ahead.
  ASSERT_EQ(frameTimes.size(), 1u);
  EXPECT_NEAR(frameTimes[0], scheduler().wallNow().timeIntervalSinceReferenceDate + 0.010, 1e-6);

  remove(first);
  remove(77);  // unknown: nothing
  EXPECT_FALSE(links[0]->isPaused());
  remove(second);
  EXPECT_TRUE(links[0]->isPaused());
  calls.clear();
  tick();
  EXPECT_TRUE(calls.empty());

  // The next client resumes the same link.
  const std::uint64_t third = add([&](WallClockTime) { calls.push_back("third"); });
  EXPECT_EQ(third, 3u);
  EXPECT_EQ(linksMade, 1);
  EXPECT_FALSE(links[0]->isPaused());
  tick();
  EXPECT_EQ(calls, std::vector<std::string>{"third"});
}

TEST_F(ProgressControllerTests, ACallbackRemovingItselfLeavesThePassToTheOthers) {
  int others = 0, self = 0;
  std::uint64_t selfID = 0;
  selfID = add([&](WallClockTime) {
    ++self;
    controller->removeClient(selfID);
  });
  add([&](WallClockTime) { ++others; });
  tick();
  tick();
  EXPECT_EQ(self, 1);
  EXPECT_EQ(others, 2);
}

TEST_F(ProgressControllerTests, AllClientsGoneBeforeTheLinkIsMadeLeaveItPaused) {
  queue->async([&] {
    const std::uint64_t id = controller->addClient([](WallClockTime) {});
    controller->removeClient(id);
  });
  settle();
  ASSERT_EQ(linksMade, 1);
  EXPECT_TRUE(links[0]->isPaused());
}

// ---- store

struct Step final : ProgressObject {
  UUID id = UUID::random();
  double hold = 4;
  double fade = 2;
  UUID uuid() const override { return id; }
  double holdDuration() const override { return hold; }
  double fadeDuration() const override { return fade; }
};

class ProgressStoreTests : public test::UiTest {
 protected:
  // Counts the notifications of a key path.
  platform::Observation count(const std::string& keyPath, int& counter) {
    return store->observe(keyPath, {}, [&counter](const platform::KeyValueChange&) { ++counter; });
  }
  std::shared_ptr<ZQProgressStore> store = ZQProgressStore::make();
};

TEST_F(ProgressStoreTests, UnwrittenObjectsReadTheirOwnDurations) {
  Step step;
  EXPECT_EQ(store->progressForObject(step), 0);
  EXPECT_EQ(store->elapsedHoldDurationForObject(step), 4);
  EXPECT_EQ(store->elapsedFadeDurationForObject(step), 2);
  store->setProgress(0.5, step.id);
  EXPECT_EQ(store->progressForObject(step), 0.5);
  EXPECT_EQ(store->elapsedHoldDurationForObject(step), 4);  // still not set
  store->setElapsedFadeDuration(1.5, step.id);
  EXPECT_EQ(store->elapsedFadeDurationForObject(step), 1.5);
  EXPECT_EQ(store->elapsedHoldDurationForObject(step), 4);
  store->setElapsedHoldDuration(1, step.id);
  EXPECT_EQ(store->elapsedHoldDurationForObject(step), 1);
  EXPECT_EQ(store->progressForObject(step), 0.5);
}

TEST_F(ProgressStoreTests, AStoreMadeFromAnotherShowsItsObjectsButNotItsOverallValues) {
  Step step;
  store->setProgress(0.5, step.id);
  store->setElapsedHoldDuration(1, step.id);
  store->setOverallProgress(0.75);
  ZQProgressStoreFactory factory;
  auto copy = std::dynamic_pointer_cast<ZQProgressStore>(factory.makeProgressStoreSharingContainers(*store));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, store);
  EXPECT_EQ(copy->progressForObject(step), 0.5);
  EXPECT_EQ(copy->elapsedHoldDurationForObject(step), 1);
  EXPECT_EQ(copy->overallProgress(), 0);
  copy->setProgress(0.9, step.id);
  EXPECT_EQ(store->progressForObject(step), 0.5) << "each store goes on by itself";
}

TEST_F(ProgressStoreTests, ObserversHearOnlyOfTheirObjectAndOfAReset) {
  Step a, b;
  int progressA = 0, progressB = 0, holdA = 0, fadeA = 0, overall = 0;
  auto o1 = count("objectProgress." + a.id.uuidString(), progressA);
  auto o2 = count("objectProgress." + b.id.uuidString(), progressB);
  auto o3 = count("elapsedHoldDuration." + a.id.uuidString(), holdA);
  auto o4 = count("elapsedFadeDuration." + a.id.uuidString(), fadeA);
  auto o5 = count("overallProgress", overall);

  store->setProgress(0.25, a.id);
  store->setProgress(0.25, a.id);  // always announced
  EXPECT_EQ(progressA, 2);
  EXPECT_EQ(progressB, 0);
  store->setElapsedHoldDuration(1, a.id);
  store->setElapsedHoldDuration(1, a.id);  // equal: once
  EXPECT_EQ(holdA, 1);
  store->setElapsedFadeDuration(0.5, a.id);
  store->setElapsedFadeDuration(0.5, a.id);
  EXPECT_EQ(fadeA, 2);
  // The value reached by the key path is the object's container.
  const auto value = store->valueForKeyPath("objectProgress." + a.id.uuidString());
  ASSERT_TRUE(value.has_value());
  const auto* any = value->getIf<platform::AnyValue>();
  ASSERT_NE(any, nullptr);
  ASSERT_NE(any->get<ZQProgressStore::Container>(), nullptr);
  EXPECT_EQ(any->get<ZQProgressStore::Container>()->progress, 0.25);
  EXPECT_TRUE(store->valueForKeyPath("objectProgress." + b.id.uuidString())->isNone());
  EXPECT_FALSE(store->valueForKeyPath("objectProgress.notAUUID").has_value());  // an unknown key

  store->setOverallProgress(0.5);
  EXPECT_EQ(overall, 1);
  store->reset();
  EXPECT_EQ(store->overallProgress(), 0);
  EXPECT_EQ(overall, 2);
  EXPECT_EQ(progressA, 3);
  EXPECT_EQ(progressB, 1);
  EXPECT_EQ(holdA, 2);
  EXPECT_EQ(fadeA, 3);
  EXPECT_EQ(store->progressForObject(a), 0);
  EXPECT_EQ(store->elapsedFadeDurationForObject(a), 2);
}

TEST_F(ProgressStoreTests, AProxyOutlivingItsStoreAnswersNone) {
  Step step;
  store->setProgress(1, step.id);
  // The reference points into the value read: the value must stay while it is used.
  const auto read = store->valueForKey("objectProgress");
  ASSERT_TRUE(read.has_value());
  const auto proxy = read->objectRef();
  ASSERT_NE(proxy, nullptr);
  const std::shared_ptr<platform::ObservableObject> kept = *proxy;
  ASSERT_NE(kept, nullptr);
  const auto before = kept->valueForKey(step.id.uuidString());
  ASSERT_TRUE(before.has_value());
  EXPECT_FALSE(before->isNone());
  store.reset();
  const auto after = kept->valueForKey(step.id.uuidString());
  ASSERT_TRUE(after.has_value());
  EXPECT_TRUE(after->isNone());
}

}  // namespace
}  // namespace tarnovel
