#include "app/playback/BeatIntake.h"

#include "app/playback/BeatClock.h"
#include "app/playback/TickTimer.h"
#include "platform/dispatch/Queue.h"
#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace tarnovel {

namespace {

using Wide = unsigned __int128;

constexpr std::uint64_t kTicksPerBar = 4 * kTicksPerBeat;
// A 12-beat cycle, whose phase a typed tempo keeps.
constexpr std::uint64_t kTicksPerCycle = 12 * kTicksPerBeat;
constexpr double kSecondsPerMinute = 60;

// `time` minus `count` × `interval`, or 0 when that would be negative.
std::uint64_t timeBefore(std::uint64_t time, Wide count, std::uint64_t interval) {
  const Wide span = count * interval;
  return span >= time ? 0 : time - static_cast<std::uint64_t>(span);
}

std::int64_t tickCount(Wide ticks) {
  constexpr auto kMax = static_cast<Wide>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(std::min(ticks, kMax));
}

}  // namespace

void BeatIntake::RecentTickTimes::append(std::uint64_t time) {
  if (count_ == times_.size()) {
    std::copy(times_.begin() + 1, times_.end(), times_.begin());
    --count_;
  }
  times_[count_++] = time;
}

BeatIntake::BeatIntake(BeatClock& clock) : clock_(clock) {}

BeatIntake::Mode BeatIntake::mode() const {
  std::lock_guard guard(modeLock_);
  return mode_;
}

bool BeatIntake::setMode(Mode mode) {
  {
    std::lock_guard guard(modeLock_);
    if (mode_ == mode) return false;
    mode_ = mode;
  }
  clock_.tickQueue()->async([clock = clock_.shared_from_this(), mode] { clock->tickTimer().restart(mode); });
  return true;
}

std::uint64_t BeatIntake::latestGridTime(std::uint64_t time, std::uint64_t step) const {
  return clock_.grid().latestGridTime(time, step);
}

bool BeatIntake::acceptsTempo(double bpm, const char* source) {
  if (std::isfinite(bpm) && bpm > 0) return true;
  platform::Logger::main().error(
      "*** WARNING: Refused the tempo {} from {}: a tempo must be a finite number above 0. Beat will remain "
      "unchanged.",
      bpm, source);
  return false;
}

void BeatIntake::setBeat(std::span<const std::uint64_t> tapTimes) {
  if (tapTimes.empty()) {
    platform::Logger::midi().debug("*** ERROR: Caught error in {}. Beat will remain unchanged.",
                                   "setBeat(withTimes:)");
    return;
  }
  const BeatGrid old = clock_.grid();
  const std::uint64_t lastTap = tapTimes.back();

  // A tap that comes more than half a beat after the latest grid beat reaches
  // its beat at once; an earlier one waits for the timer.
  bool late = true;
  if (old.tickInterval != 0) {
    const std::uint64_t latestBeat = old.latestGridTime(clock_.now(), kTicksPerBeat);
    const std::uint64_t sinceBeat = lastTap > latestBeat ? lastTap - latestBeat : 0;
    late = sinceBeat > static_cast<Wide>(kTicksPerBeat) * old.tickInterval / 2;
  }

  const bool changed = setMode(Mode::internal);
  markBeatSetByUser();

  // The tap becomes the beat after the old grid's last beat before it.
  const Wide beatsBefore = old.tickInterval == 0 || lastTap < old.baseTime
                               ? 0
                               : (lastTap - old.baseTime) / old.tickInterval / kTicksPerBeat;
  const Wide tapTick = (beatsBefore + 1) * kTicksPerBeat;

  const auto bpm = tapTempo(tapTimes);
  if (!bpm) {
    platform::Logger::midi().debug("*** ERROR: Caught error in {}. Beat will remain unchanged.",
                                   "setBeat(withTimes:)");
    return;
  }
  const std::uint64_t tickInterval = tickIntervalFromBPM(*bpm);
  clock_.setGrid(BeatGrid{timeBefore(lastTap, tapTick, tickInterval), tickInterval});
  if (changed) clock_.breakContinuity();
  if (late) {
    clock_.tickQueue()->async(
        [clock = clock_.shared_from_this(), tick = tickCount(tapTick)] { clock->tickTimer().advance(tick); });
  }
}

void BeatIntake::setTempo(double bpm) {
  if (!acceptsTempo(bpm, "setTempo")) return;
  const std::uint64_t now = clock_.now();
  const BeatGrid old = clock_.grid();

  std::uint64_t baseTime = now;
  if (mode() == Mode::internal && old.tickInterval != 0) {
    // Keep the whole cycles and the thousandths of the running one.
    const Wide cycle = static_cast<Wide>(old.tickInterval) * kTicksPerCycle;
    const Wide elapsed = now > old.baseTime ? now - old.baseTime : 0;
    const Wide wholeCycles = elapsed / cycle;
    const Wide thousandths = elapsed % cycle * 1000 / cycle;
    const Wide newCycle = hostDurationFromSeconds(kSecondsPerMinute / bpm * 12);
    const Wide shifted = wholeCycles * newCycle + newCycle * thousandths / 1000;
    baseTime = timeBefore(now, shifted, 1);
  }

  const bool changed = setMode(Mode::internal);
  markBeatSetByUser();
  clock_.setGrid(BeatGrid{baseTime, tickIntervalFromBPM(bpm)});
  if (changed) clock_.breakContinuity();
}

void BeatIntake::syncBeat(std::uint64_t syncTime, std::optional<SyncTarget> target) {
  const BeatGrid old = clock_.grid();
  if (old.tickInterval == 0) return;

  const bool changed = setMode(Mode::internal);
  markBeatSetByUser();

  Wide syncTick = 0;
  std::uint64_t baseTime = syncTime;
  if (target) {
    const std::uint64_t unit = *target == SyncTarget::beat ? kTicksPerBeat : kTicksPerBar;
    const std::uint64_t now = clock_.now();
    const std::uint64_t elapsed = now > old.baseTime ? now - old.baseTime : 0;
    const Wide ticksBefore = elapsed / old.tickInterval;
    const Wide span = static_cast<Wide>(old.tickInterval) * unit;
    // The start of the unit that holds now.
    const Wide unitStart = old.baseTime + elapsed / span * span;
    const bool intoNext = syncTime >= unitStart && syncTime - unitStart > span / 2;
    syncTick = unit * (ticksBefore / unit + (intoNext ? 1 : 0));
    baseTime = timeBefore(syncTime, syncTick, old.tickInterval);
  }

  clock_.setGrid(BeatGrid{baseTime, old.tickInterval});
  if (changed) clock_.breakContinuity();
  clock_.tickQueue()->async(
      [clock = clock_.shared_from_this(), tick = tickCount(syncTick)] { clock->tickTimer().advance(tick); });
}

void BeatIntake::startExternalTicks() {
  setMode(Mode::externalTicks);
  clock_.tickQueue()->async([clock = clock_.shared_from_this()] { clock->intake().resetExternalTicks({}); });
}

void BeatIntake::receiveClockStop(std::uint64_t messageTime) {
  setMode(Mode::externalTicks);
  markBeatSetByUser();
  clock_.tickQueue()->async([clock = clock_.shared_from_this(), messageTime] {
    clock->intake().resetExternalTicks(BeatGrid{messageTime, 0});
  });
}

void BeatIntake::resetExternalTicks(BeatGrid grid) {
  clock_.tickTimer().resetTicksCounter();
  recentTickTimes_.clear();
  clock_.scheduler().mainQueue()->async([clock = clock_.shared_from_this(), grid] { clock->setGrid(grid); });
  clock_.breakContinuity();
}

void BeatIntake::receiveClockTick(std::uint64_t messageTime) {
  const bool changed = setMode(Mode::externalTicks);
  markBeatSetByUser();
  clock_.tickQueue()->async([clock = clock_.shared_from_this(), messageTime, changed] {
    clock->intake().clockTickWork(messageTime, changed);
  });
}

void BeatIntake::clockTickWork(std::uint64_t messageTime, bool modeChanged) {
  // The count goes up even for a message that is then dropped: the device
  // sent a tick, only its time is unusable.
  const std::int64_t tick = clock_.tickTimer().advanceByOne();

  if (!recentTickTimes_.empty() && messageTime <= recentTickTimes_.last()) {
    platform::Logger::midi().debug(
        "*** ERROR: Encountered MIDI Clock msg with bad timestamp (delta to previous timestamp is {}).",
        static_cast<std::int64_t>(messageTime - recentTickTimes_.last()));
    return;
  }
  const bool hadTimes = !recentTickTimes_.empty();
  recentTickTimes_.append(messageTime);

  if (hadTimes) {
    const auto bpm = clockTempo(recentTickTimes_.times());
    if (!bpm) {
      platform::Logger::midi().debug(
          "*** ERROR: MIDI Clock timestamps are invalid. Beat will remain unchanged.");
    } else if (acceptsTempo(*bpm, "MIDI clock")) {
      const std::uint64_t tickInterval = tickIntervalFromBPM(*bpm);
      // Tick `tick` of this run lies exactly at its message time.
      const BeatGrid grid{
          timeBefore(messageTime, static_cast<Wide>(std::max<std::int64_t>(tick, 0)), tickInterval),
          tickInterval};
      clock_.scheduler().mainQueue()->async(
          [clock = clock_.shared_from_this(), grid] { clock->setGrid(grid); });
    }
  }
  if (modeChanged) clock_.breakContinuity();
}

void BeatIntake::setExternalBaseTime(std::uint64_t baseTime, double tempo, bool changesTicksCounter) {
  if (!acceptsTempo(tempo, "setExternalBaseTime")) return;
  const bool changed = setMode(Mode::externalTempo);
  markBeatSetByUser();
  clock_.setGrid(BeatGrid{baseTime, tickIntervalFromBPM(tempo)});
  if (changesTicksCounter || changed) clock_.breakContinuity();
}

}  // namespace tarnovel
