// The arithmetic of every tick (the MIDI clock window and its tempo, the grid
// times, the conversions) runs without a heap allocation.

#include "app/playback/BeatGrid.h"
#include "app/playback/BeatIntake.h"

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

}  // namespace
}  // namespace tarnovel
