#include "app/playback/TickTimer.h"

#include "app/playback/BeatClock.h"
#include "app/playback/BeatObservanceManager.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/TimerSource.h"

#include <algorithm>
#include <limits>

namespace tarnovel {

namespace {

// The timer service's largest leeway: ticks are exact enough at any lateness,
// since each firing reads the count off the grid.
constexpr std::uint64_t kUnboundedLeeway = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMaxTickCount = std::numeric_limits<std::int64_t>::max();

}  // namespace

TickTimer::TickTimer(BeatClock& clock) : clock_(clock) {}

TickTimer::~TickTimer() {
  if (tickTimer_) tickTimer_->cancel();
}

void TickTimer::restart(BeatIntake::Mode mode) {
  clock_.tickQueue()->assertCurrent();
  if (tickTimer_) {
    tickTimer_->cancel();
    tickTimer_.reset();
  }
  if (mode == BeatIntake::Mode::externalTicks) return;
  const BeatGrid grid = clock_.grid();
  if (grid.tickInterval == 0) return;

  const std::uint64_t latestTick = grid.latestGridTime(clock_.now(), 1);
  const std::uint64_t firstTick = latestTick > std::numeric_limits<std::uint64_t>::max() - grid.tickInterval
                                      ? std::numeric_limits<std::uint64_t>::max()
                                      : latestTick + grid.tickInterval;
  // Both rounded up to whole nanoseconds: a firing that came before its tick
  // would repeat the previous count; one that comes a fraction of a
  // nanosecond late per tick reads the right count for years.
  const std::uint64_t period = std::max<std::uint64_t>(nanosReachingHostTime(grid.tickInterval), 1);

  auto timer = platform::TimerSource::make(clock_.tickQueue());
  timer->scheduleRepeating(nanosReachingHostTime(firstTick), period, kUnboundedLeeway);
  timer->setEventHandler(
      [weakClock = clock_.weak_from_this(), baseTime = grid.baseTime, tickInterval = grid.tickInterval] {
        if (auto clock = weakClock.lock()) clock->tickTimer().timerFired(baseTime, tickInterval);
      });
  timer->activate();
  tickTimer_ = std::move(timer);
}

void TickTimer::timerFired(std::uint64_t baseTime, std::uint64_t tickInterval) {
  const std::uint64_t now = clock_.now();
  const std::uint64_t tickCount =
      now < baseTime ? 0 : std::min((now - baseTime) / tickInterval, kMaxTickCount);
  advance(static_cast<std::int64_t>(tickCount));
}

std::int64_t TickTimer::advance(std::int64_t tickCount) {
  return store(tickCount);
}

std::int64_t TickTimer::advanceByOne() {
  return store(ticksCounter() + 1);
}

void TickTimer::resetTicksCounter() {
  ticksCounter_.store(-1, std::memory_order_relaxed);
}

std::int64_t TickTimer::store(std::int64_t tickCount) {
  ticksCounter_.store(tickCount, std::memory_order_relaxed);
  clock_.observances().dispatchTick(ticksCounter());
  return ticksCounter();
}

}  // namespace tarnovel
