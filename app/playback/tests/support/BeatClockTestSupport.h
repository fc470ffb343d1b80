#pragma once

// A beat clock on virtual time with its own notification centre, and
// recorders for what its observances see.

#include "TarnovelBase/WallClock.h"
#include "app/playback/BeatClock.h"
#include "app/playback/BeatIntake.h"
#include "app/playback/BeatObservanceManager.h"
#include "app/playback/TickTimer.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/notify/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnovel::test {

// Sets the machine timebase for the life of the object.
class TimebaseOverride {
 public:
  TimebaseOverride(std::uint32_t numer, std::uint32_t denom) {
    WallClock::setTimebaseForTesting({numer, denom});
  }
  ~TimebaseOverride() { WallClock::resetForTesting(); }
  TimebaseOverride(const TimebaseOverride&) = delete;
  TimebaseOverride& operator=(const TimebaseOverride&) = delete;
};

// One call of an observance: the tick count and the virtual time of the call.
struct TickCall {
  std::int64_t tick;
  platform::HostTime at;
  friend bool operator==(const TickCall&, const TickCall&) = default;
};

class BeatClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = BeatClock::make(time, center);
    gridChangeObserver = center.addObserver(std::string(kBeatClockDidChangeNotification), clock.get(),
                                            [this](const platform::Notification&) { ++gridChanges; });
    time.runUntilIdle();
  }

  // A cancelled timer still has its cancel handler queued: let it run before
  // the scheduler goes.
  void TearDown() override {
    gridChangeObserver.remove();
    clock.reset();
    time.runUntilIdle();
  }

  BeatIntake& intake() { return clock->intake(); }

  // Every call of a repeating observance with the multiplier, from now on.
  std::shared_ptr<std::vector<TickCall>> record(std::int64_t multiplier) {
    auto calls = std::make_shared<std::vector<TickCall>>();
    auto& observances = clock->observances();
    observances.addRepeatingObservance(
        observances.issueObservanceID(),
        [this, calls](std::int64_t tick) {
          calls->push_back({tick, time.now()});
        },
        multiplier);
    time.runUntilIdle();
    return calls;
  }

  // Moves virtual time to the host time (in host units) and runs what falls due.
  void advanceToHostTime(std::uint64_t hostTime) { time.advanceTo(nanosReachingHostTime(hostTime)); }

  std::int64_t ticksCounter() { return clock->tickTimer().ticksCounter(); }

  platform::VirtualScheduler time;
  platform::NotificationCenter center;
  std::shared_ptr<BeatClock> clock;
  int gridChanges = 0;

 private:
  platform::NotificationObserver gridChangeObserver;
};

}  // namespace tarnovel::test
