#pragma once

// Smoothed movement of a running sequence: each fixture beam group travels
// along a closed Catmull-Rom path through the pan/tilt positions of the
// steps of one loop, reaching the first position at the start of the loop
// and each further one at the end of the step before it.
//
// The sequence's output controller owns one calculator and calls all of its
// operations on the mixing queue (the queue it is made with):
//
//   PanTiltCalculator calculator(mixingQueue, beatClock);
//   calculator.start(timing, usesConstantVelocity, stepsEnumerator, activationTime);
//   // every mix, per fixture and beam group:
//   if (auto angles = calculator.calcPanTiltAngles(fixtureID, beamGroup, frameTime)) ...
//
// - Paths are built from the fixture specs of the current output session
//   (PlaybackOutputSession) and the presets' payload stores at start, at a
//   retime, at adoption, or once belatedly when no session existed at start;
//   never per frame. A frame costs a hash lookup, an index and one spline
//   evaluation, and allocates nothing.
// - A step lasts its effective hold plus fade at the clock speed, or its
//   length in beat-multiplier units on the beat grid. Steps without pan/tilt
//   for a fixture still take their time; steps of no duration are skipped.
//   When the last steps of a loop give a beam group no position, the way
//   back to the first position takes their time too (the path's period is
//   the loop's, not that of its last point).
// - A paused (speed not above 0) or frozen calculator answers none. After
//   the sequence stopped at its end it answers the position at the end of
//   the last loop.
// - Diagnostic mode (ZQ_LOG_PTCALC_OUTPUT=1, read once per process) records
//   the key frames and 0.1 s samples of every path; the samples run on the
//   mixing queue like the tear-down that writes them to "PanTilt.txt" in the
//   logs folder, so the two never race.

#include "FixtureSpecs/FPCNodeSelector.h"
#include "TarnovelBase/FixturePosition.h"
#include "TarnovelBase/WallClockTime.h"
#include "app/playback/SequenceStepsEnumerator.h"
#include "app/playback/SequenceTimingParameters.h"
#include "app/ui/values/ProgressTracker.h"
#include "platform/core/Geometry.h"
#include "platform/core/UUID.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnovel {

namespace platform {
class Queue;
class TimerSource;
}  // namespace platform

class BeatClock;
class FixtureSpec;
class ZQCatmullRomInterpolator;

// Whether ZQ_LOG_PTCALC_OUTPUT is exactly "1"; read on the first call.
bool panTiltDiagnosticModeIsOn();

// The path of one fixture beam group: (pan, tilt) points as (x, y), one per
// contributing step, with the end time of each step (none with constant
// velocity) and the loop's duration.
class FixturePanTiltCalculator : public std::enable_shared_from_this<FixturePanTiltCalculator> {
 public:
  FixturePanTiltCalculator(std::vector<platform::Point> points, std::optional<std::vector<double>> times,
                           double totalTime);
  // Stops the diagnostic sampling of a path dropped without a tear-down.
  ~FixturePanTiltCalculator();
  FixturePanTiltCalculator(const FixturePanTiltCalculator&) = delete;
  FixturePanTiltCalculator& operator=(const FixturePanTiltCalculator&) = delete;

  const std::vector<platform::Point>& points() const { return points_; }
  const std::optional<std::vector<double>>& times() const { return times_; }
  double totalTime() const { return totalTime_; }
  const std::shared_ptr<const ZQCatmullRomInterpolator>& interpolator() const { return interpolator_; }
  const std::optional<std::string>& debugOutput() const { return debugOutput_; }

  // The position at a loop time (reduced into the loop): the path's, or the
  // only point.
  FixturePosition position(double loopTime) const;

  // Builds the interpolator (two or more points) and, with diagnostics,
  // starts the record and its sampling on the queue.
  void makeLive(bool diagnostics, const std::shared_ptr<platform::Queue>& queue);
  // Drops the interpolator; with diagnostics writes the record and stops
  // the sampling.
  void tearDown(bool diagnostics);
  // One diagnostic sample at a wall-clock time.
  void sample(double wallTime);

 private:
  std::vector<platform::Point> points_;
  std::optional<std::vector<double>> times_;
  double totalTime_;
  std::shared_ptr<const ZQCatmullRomInterpolator> interpolator_;
  std::optional<std::string> debugOutput_;
  std::shared_ptr<platform::TimerSource> debugTimer_;
  std::int64_t debugCurrentSegment_ = -1;
};

// Per fixture ID, one entry per beam group of its pan/tilt spec (null where
// no step gives the group a position).
struct FixturePanTiltCalculatorsStorage {
  using Entries = std::vector<std::shared_ptr<FixturePanTiltCalculator>>;
  std::unordered_map<platform::UUID, Entries> fixtureCalculators;

  // New entries with the same points, times and total times.
  FixturePanTiltCalculatorsStorage copy() const;
};

class PanTiltCalculator {
 public:
  // Idle. The queue is the mixing queue every operation runs on.
  PanTiltCalculator(std::shared_ptr<platform::Queue> mixingQueue, std::shared_ptr<const BeatClock> beatClock,
                    bool diagnosticMode = panTiltDiagnosticModeIsOn());
  PanTiltCalculator(const PanTiltCalculator&) = delete;
  PanTiltCalculator& operator=(const PanTiltCalculator&) = delete;

  // Begins a run at t with the enumerator as it stands at the sequence's
  // start (the calculator walks copies of it).
  void start(const SequenceTimingParameters& timing, bool useConstantVelocity,
             const SequenceStepsEnumerator& stepsEnumerator, WallClockTime t);
  // New timing for a running calculator, now: the paths are rebuilt.
  void updateTimingParameters(const SequenceTimingParameters& timing);
  // Continues the run of the calculator of the controller this one
  // replaces: its progress, timing and paths (copied).
  void adoptState(const PanTiltCalculator& other);
  // The angles of a fixture beam group at a wall-clock time, or none.
  std::optional<FixturePosition> calcPanTiltAngles(const platform::UUID& fixtureID,
                                                   std::uint16_t beamGroupIndex, WallClockTime time);

  // What the sequence's output controller does to the progress when the
  // output freezes and unfreezes, and when the sequence holds its last step.
  void freeze(WallClockTime t) { progressTracker_.setFrozen(true, t); }
  void unfreeze(WallClockTime t) { progressTracker_.setFrozen(false, t); }
  void stopAtEnd() { progressTracker_.stopInPlace(); }

  // The mixer treats pan/tilt as changing in every frame while the tracker
  // is neither frozen nor paused.
  const ProgressTracker& progressTracker() const { return progressTracker_; }
  const SequenceTimingParameters& timingParameters() const { return timingParameters_; }
  double lastLoopDuration() const { return lastLoopDuration_; }
  const std::optional<FixturePanTiltCalculatorsStorage>& storage() const { return fxCalcsStorage_; }

 private:
  double effectiveSpeed() const;
  // The storage from the current session's specs, or none without a session
  // or while paused.
  std::optional<FixturePanTiltCalculatorsStorage> buildStorageIfPossible() const;
  FixturePanTiltCalculatorsStorage buildStorage(
      const std::vector<std::shared_ptr<const FixtureSpec>>& specs) const;
  std::shared_ptr<FixturePanTiltCalculator> buildPath(const platform::UUID& fixtureID,
                                                      FPCNodeSelector node) const;
  double stepDuration(const SequenceStep& step, double beatDuration) const;
  void makeLive();
  void tearDown();

  std::shared_ptr<platform::Queue> mixingQueue_;
  std::shared_ptr<const BeatClock> beatClock_;
  bool diagnosticMode_;

  std::optional<SequenceStepsEnumerator> stepsEnumerator_;
  ProgressTracker progressTracker_;
  SequenceTimingParameters timingParameters_ = SequenceClockTiming{1};
  bool useConstantVelocity_ = false;
  double lastLoopDuration_ = 0;
  std::optional<FixturePanTiltCalculatorsStorage> fxCalcsStorage_;
};

}  // namespace tarnovel
