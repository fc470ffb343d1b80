#include "app/ui/support/FrameDropCounter.h"
#include "app/ui/support/RateCounter.h"
#include "app/ui/support/ValueBoxes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarnovel {
namespace {

TEST(FrameDropCounter, KeepsTheLast120FramesAndTheirDroppedShare) {
  FrameDropCounter counter;
  EXPECT_EQ(counter.droppedFraction(), 0);
  // The first frame is dropped; 120 more follow, 6 of them dropped.
  counter.addFrame(true);
  EXPECT_EQ(counter.droppedFraction(), 1);
  for (int i = 0; i < 120; ++i) counter.addFrame(i % 20 == 0);
  EXPECT_EQ(counter.sampleCount(), 120u);
  // The first call's sample is gone: 6 of 120.
  EXPECT_DOUBLE_EQ(counter.droppedFraction(), 0.05);
  // A full window of dropped frames replaces everything.
  for (int i = 0; i < 120; ++i) counter.addFrame(true);
  EXPECT_EQ(counter.droppedFraction(), 1);
}

TEST(FrameDropCounter, RecordsFromSeveralThreadsOneCallAtATime) {
  FrameDropCounter counter;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&counter] {
      for (int i = 0; i < 5000; ++i) counter.addFrame(true);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(counter.sampleCount(), 120u);
  EXPECT_EQ(counter.droppedFraction(), 1);
}

TEST(RateCounter, CountsTheEventsOfTheLastTwoSeconds) {
  RateCounter counter;
  EXPECT_EQ(counter.eventsPerSecond(), 0);
  counter.addEvent(0.0);
  counter.addEvent(1.0);
  EXPECT_EQ(counter.eventCount(), 2u);
  // The event at 0.0 is exactly 2 seconds old at 2.0: it goes.
  counter.addEvent(2.0);
  EXPECT_EQ(counter.eventCount(), 2u);
  EXPECT_EQ(counter.eventsPerSecond(), 1);
  // An earlier time than the oldest removes nothing and is appended.
  counter.addEvent(0.5);
  EXPECT_EQ(counter.eventCount(), 3u);
  // Removal stops at the first entry inside the window: 1.0 goes, 2.0 and
  // the late 0.5 behind it stay.
  counter.addEvent(3.9);
  EXPECT_EQ(counter.eventCount(), 3u);
  EXPECT_EQ(counter.eventsPerSecond(), 1.5);
}

struct Host {
  struct Model {
    std::optional<std::string> selected;
  };
  Model model;
};

TEST(ValueBoxes, ForwardedReadsAndWritesWhereTheValueLives) {
  const Forwarded<Host, std::optional<std::string>> selected{
      [](const Host& host) { return host.model.selected; },
      [](Host& host, std::optional<std::string> value) { host.model.selected = std::move(value); }};
  Host host;
  selected.set(host, "Red");
  EXPECT_EQ(host.model.selected, "Red");
  host.model.selected = "Blue";
  EXPECT_EQ(selected.get(host), "Blue");
  selected.set(host, std::nullopt);
  EXPECT_FALSE(host.model.selected);
}

TEST(ValueBoxes, AssignAndAtomicAssignHoldOneValue) {
  Assign<std::vector<int>> plain({1, 2});
  plain.modify([](std::vector<int>& values) { values.push_back(3); });
  EXPECT_EQ(plain.value(), (std::vector<int>{1, 2, 3}));
  plain.setValue({});
  EXPECT_TRUE(plain.value().empty());

  AtomicAssign<std::optional<int>> shared(std::nullopt);
  std::vector<std::thread> writers;
  for (int t = 1; t <= 4; ++t)
    writers.emplace_back([&shared, t] {
      for (int i = 0; i < 1000; ++i) shared.setValue(t);
    });
  for (auto& writer : writers) writer.join();
  const auto last = shared.value();
  ASSERT_TRUE(last);
  EXPECT_GE(*last, 1);
  EXPECT_LE(*last, 4);
}

}  // namespace
}  // namespace tarnovel
