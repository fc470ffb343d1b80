#pragma once

// The progress a running sequence shows: for each step (keyed by its
// preset) a fraction and the elapsed hold and fade, and for the current pass
// an overall fraction and elapsed time.
//
// The calculator does not read the runner: it hears of each advancement
// through the runner's onAdvance report and predicts each pass by advancing
// its own copy of the steps enumerator. Between reports it is driven by the
// progress frame clock, with which it registers only while something moves
// (not frozen, not finished, not at speed 0), so an idle application gets no
// frames.
//
//   auto calculator = SequenceProgressCalculator::make(mainQueue, progressController, beatClock);
//   calculator->progressStore = store;                        // the controller's, before each start
//   calculator->start(timing, stepsEnumerator);               // progress queue
//   calculator->runnerAdvanced(step, direction, loop, finished, t);   // forwarded from the runner
//
// A step's span is its hold followed by its fade into the next step: during
// a crossfade the step being left is the one shown as progressing.
//
// Threads: every operation, and the frame callbacks, on the progress queue;
// the store is written only on the main queue, by blocks that carry copies
// of the values.

#include "TarnovelBase/WallClockTime.h"
#include "app/playback/SequenceEnumerator.h"
#include "app/playback/SequenceStepsEnumerator.h"
#include "app/playback/SequenceTimingParameters.h"
#include "app/ui/values/ProgressTracker.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

namespace platform {
class Queue;
}

class BeatClock;
class ProgressControllerInterface;
class ProgressStoreInterface;

struct SequenceProgressCalculatorCore {
  // One pass as the display shows it.
  struct Loop {
    std::vector<SequenceStep> steps;
    WallClockTime startTime;
    std::int64_t loopCount = 0;
    std::int64_t repeatCount = 0;
    bool isFirst = true;
    bool isLast = false;
    // Seconds at speed 1 (clock timing) or on the grid (beat timing).
    double totalDuration = 0;
    std::map<std::int64_t, double> stepDurations;
  };

  SequenceStepsEnumerator stepsEnumerator;
  SequenceTimingParameters timingParameters;
  std::optional<SequenceStep> currentRunnerStep;
  std::optional<SequenceStep> previousRunnerStep;
  SequenceRunningDirection direction = SequenceRunningDirection::forward;
  std::int64_t runnerLoopCount = -1;
  std::int64_t lastRunnerLoopCount = -1;
  bool runnerHasFinished = false;
  ProgressTracker progressTracker;
  std::optional<Loop> currentLoop;
  std::optional<SequenceStep> progressingStep;
  WallClockTime progressingStepStartTime{0};
  std::optional<SequenceStep> firstStepInCurrentLoop;
};

class SequenceProgressCalculator : public std::enable_shared_from_this<SequenceProgressCalculator> {
  struct Private {};

 public:
  static std::shared_ptr<SequenceProgressCalculator> make(
      std::shared_ptr<platform::Queue> mainQueue, std::shared_ptr<ProgressControllerInterface> controller,
      std::shared_ptr<const BeatClock> beatClock);
  SequenceProgressCalculator(Private, std::shared_ptr<platform::Queue> mainQueue,
                             std::shared_ptr<ProgressControllerInterface> controller,
                             std::shared_ptr<const BeatClock> beatClock);
  ~SequenceProgressCalculator();
  SequenceProgressCalculator(const SequenceProgressCalculator&) = delete;
  SequenceProgressCalculator& operator=(const SequenceProgressCalculator&) = delete;

  // The owning controller's store, set before each start.
  std::shared_ptr<ProgressStoreInterface> progressStore;

  void start(const SequenceTimingParameters& timing, SequenceStepsEnumerator stepsEnumerator);
  // Continues the run of the calculator of the controller this one
  // replaces. Only on a fresh calculator (no run, not registered): anything
  // else is a programming error. When the sequence changed (the runner then
  // restarts it), the calculator starts afresh too.
  void adoptState(const SequenceProgressCalculator& old, SequenceStepsEnumerator stepsEnumerator);
  void retime(const SequenceTimingParameters& timing, WallClockTime t);
  // The runner's onAdvance.
  void runnerAdvanced(const std::optional<SequenceStep>& step, SequenceRunningDirection direction,
                      bool completedLoop, bool finished, WallClockTime t);
  // The frame clock's callback.
  void update(WallClockTime t);
  void freeze(WallClockTime t);
  void unfreeze(WallClockTime t);
  // The sequence was switched off: the store shows no progress, the run ends.
  void stop();

  const std::optional<SequenceProgressCalculatorCore>& core() const { return core_; }
  bool isRegistered() const { return progressClientID_.has_value(); }

 private:
  using Core = SequenceProgressCalculatorCore;

  bool shouldAnimate() const;
  void registerIfAnimating();
  void registerWithController();
  void unregister();

  double speed(const Core& core) const;
  // Seconds of one beat-multiplier unit on the current grid.
  double multiplierUnit(const Core& core) const;
  void updateCore(Core& core, WallClockTime t);
  void progressingStepChanged(Core& core, const SequenceStep& step, WallClockTime spanStart);
  void beginPass(Core& core);
  Core::Loop makeLoop(const Core& core, std::vector<SequenceStep> steps, WallClockTime startTime,
                      std::int64_t loopCount, std::int64_t repeatCount) const;
  void pushPass(const Core& core, bool withPass);
  void updateStepProgress(const Core& core, double elapsed);
  void updatePassProgress(const Core& core, double elapsed);
  // Runs the writes on the main queue.
  template <class Write>
  void writeStore(Write&& write);

  std::shared_ptr<platform::Queue> mainQueue_;
  std::shared_ptr<ProgressControllerInterface> controller_;
  std::shared_ptr<const BeatClock> beatClock_;
  std::optional<Core> core_;
  std::optional<std::uint64_t> progressClientID_;
};

}  // namespace tarnovel
