// The arithmetic of every tick (the MIDI clock window and its tempo, the grid
// times, the conversions, the sequence timers' checks) runs without a heap
// allocation.

#include "app/playback/BeatClock.h"
#include "app/playback/BeatGrid.h"
#include "app/playback/BeatIntake.h"
#include "app/playback/BeatSequenceTimer.h"
#include "app/playback/ManualSequenceTimer.h"
#include "app/playback/PanTiltCalculator.h"
#include "app/playback/tests/support/PlaybackTestSupport.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

// Counts the heap allocations of this thread while a test asks for it. The
// sanitizers own operator new themselves, so there the count is off.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARNOVEL_COUNTS_ALLOCATIONS 0
#else
#define TARNOVEL_COUNTS_ALLOCATIONS 1
#endif

namespace {
thread_local bool countingAllocations = false;
thread_local std::size_t allocationCount = 0;
}  // namespace

#if TARNOVEL_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) {
  if (countingAllocations) ++allocationCount;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
#endif

namespace tarnovel {
namespace {

TEST(TickPath, TheClockWindowAndTheGridArithmeticAllocateNothing) {
  if (!TARNOVEL_COUNTS_ALLOCATIONS) GTEST_SKIP() << "The sanitizer owns operator new.";
  BeatIntake::RecentTickTimes window;
  countingAllocations = true;
  allocationCount = 0;
  static int* volatile probe;  // the counter sees allocations
  probe = new int(1);
  delete probe;
  ASSERT_EQ(allocationCount, 1u);
  allocationCount = 0;

  // Four windows' worth of messages at 125 BPM: the window fills, then drops
  // its oldest time at every message.
  std::uint64_t messageTime = 1'000'000'000'000;
  std::uint64_t sum = 0;
  for (std::uint64_t tick = 0; tick < 4 * BeatIntake::kRecentTickTimesCapacity; ++tick) {
    window.append(messageTime);
    if (const auto bpm = clockTempo(window.times())) {
      const std::uint64_t interval = tickIntervalFromBPM(*bpm);
      const BeatGrid grid{messageTime - tick * interval, interval};
      sum += grid.latestGridTime(messageTime, kTicksPerBeat) + nanosReachingHostTime(grid.tickInterval) +
             static_cast<std::uint64_t>(bpmFromTickInterval(interval));
    }
    messageTime += 20'000'000;
  }
  countingAllocations = false;
  EXPECT_EQ(allocationCount, 0u);
  EXPECT_EQ(window.times().size(), BeatIntake::kRecentTickTimesCapacity);
  EXPECT_EQ(window.times().front(), messageTime - BeatIntake::kRecentTickTimesCapacity * 20'000'000);
  EXPECT_GT(sum, 0u);
}

// Every output tick asks each running sequence's timer whether it is due,
// and each advancement schedules the next step.
TEST(TickPath, TheSequenceTimersAllocateNothing) {
  if (!TARNOVEL_COUNTS_ALLOCATIONS) GTEST_SKIP() << "The sanitizer owns operator new.";
  platform::VirtualScheduler time;
  platform::NotificationCenter center;
  auto clock = BeatClock::make(time, center);
  time.runUntilIdle();
  const auto steps = test::makeSteps(test::makePresets(2, 0.1, 0.05, 1));
  ManualSequenceTimer manual;
  BeatSequenceTimer beat;
  const WallClockTime start(time.wallNow());
  manual.scheduleStep(steps[0], nullptr, start, 1);
  beat.start(beatTicksAt(*clock, start), {24, 4, 0}, *clock);

  countingAllocations = true;
  allocationCount = 0;
  std::size_t advancements = 0;
  for (int tick = 1; tick <= 2000; ++tick) {
    const WallClockTime now = start + tick / 60.0;
    if (const auto due = manual.takeDueAdvancement(now)) {
      manual.scheduleStep(steps[tick % 2], &steps[(tick + 1) % 2], *due, 1.5);
      ++advancements;
    }
    if (const auto due = beat.takeDueAdvancement(now, *clock)) {
      beat.scheduleStep(steps[tick % 2], *due, effectiveBeatTimingParameters({24, 4, 0}, 48), *clock);
      ++advancements;
    }
  }
  countingAllocations = false;
  EXPECT_EQ(allocationCount, 0u);
  EXPECT_GT(advancements, 100u);
  clock.reset();
  time.runUntilIdle();
}

// The pan/tilt mixer asks for every beam group of every fixture in every frame.
TEST(TickPath, PanTiltAnglesAllocateNothing) {
  if (!TARNOVEL_COUNTS_ALLOCATIONS) GTEST_SKIP() << "The sanitizer owns operator new.";
  platform::VirtualScheduler time;
  platform::NotificationCenter center;
  auto clock = BeatClock::make(time, center);
  auto patched = test::PatchedFixtures::make({test::movingHeadProfile(), test::twinHeadProfile()});
  auto presets = test::makePresets(4);
  for (std::size_t i = 0; i < presets.size(); ++i) {
    test::setPanTilt(*presets[i], patched.fixtureID(0), 0.1 * static_cast<double>(i), 1);
    test::setPanTilt(*presets[i], patched.fixtureID(1), 1, 0.2 * static_cast<double>(i), 1);
  }
  ScopedService<PlaybackOutputSession> current(std::make_shared<test::FakePlaybackSession>(patched.specs));
  PanTiltCalculator calculator(time.makeSerialQueue(platform::queueLabel(".mixing")), clock, false);
  const WallClockTime start(time.wallNow());
  calculator.start(SequenceClockTiming{1}, false, test::makeEnumerator(test::makeSteps(presets), {}), start);

  countingAllocations = true;
  allocationCount = 0;
  double sum = 0;
  for (int frame = 0; frame < 1000; ++frame) {
    const WallClockTime t = start + frame / 40.0;
    for (std::uint16_t group = 0; group < 2; ++group) {
      if (auto angles = calculator.calcPanTiltAngles(patched.fixtureID(1), group, t))
        sum += angles->tiltAngle;
    }
    if (auto angles = calculator.calcPanTiltAngles(patched.fixtureID(0), 0, t)) sum += angles->panAngle;
  }
  countingAllocations = false;
  EXPECT_EQ(allocationCount, 0u);
  EXPECT_GT(sum, 0);
  clock.reset();
  time.runUntilIdle();
}

}  // namespace
}  // namespace tarnovel
