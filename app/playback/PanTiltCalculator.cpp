#include "app/playback/PanTiltCalculator.h"

#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/PersistentFPStore.h"
#include "FixtureSpecs/BeamGroup.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/BaseFunctions.h"
#include "app/playback/BeatSequenceTimer.h"
#include "app/playback/PlaybackOutputSession.h"
#include "app/playback/SequenceStepPreset.h"
#include "app/playback/ZQCatmullRomInterpolator.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/TimerSource.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"

#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

namespace tarnovel {

using platform::Point;

namespace {

constexpr std::uint64_t kDiagnosticSamplingInterval = platform::kNanosPerSecond / 10;
constexpr std::string_view kDiagnosticFileName = "PanTilt.txt";

}  // namespace

bool panTiltDiagnosticModeIsOn() {
  static const bool on = [] {
    const char* value = std::getenv("ZQ_LOG_PTCALC_OUTPUT");
    return value != nullptr && std::string_view(value) == "1";
  }();
  return on;
}

// ---- FixturePanTiltCalculator

FixturePanTiltCalculator::FixturePanTiltCalculator(std::vector<Point> points,
                                                   std::optional<std::vector<double>> times, double totalTime)
    : points_(std::move(points)), times_(std::move(times)), totalTime_(totalTime) {}

FixturePanTiltCalculator::~FixturePanTiltCalculator() {
  if (debugTimer_) debugTimer_->cancel();
}

FixturePosition FixturePanTiltCalculator::position(double loopTime) const {
  if (!interpolator_) return FixturePosition{points_.front().x, points_.front().y};
  const Point p = interpolator_->interpolateWithTime(reducedIntoPeriod(loopTime, totalTime_));
  return FixturePosition{p.x, p.y};
}

void FixturePanTiltCalculator::makeLive(bool diagnostics, const std::shared_ptr<platform::Queue>& queue) {
  if (points_.size() >= 2) {
    if (times_) {
      // The last point's step may not end the loop (the steps after it give
      // this beam group no position): the way back to point 0 then takes
      // their time too, so the path's period is the loop's.
      std::vector<double> knotTimes = *times_;
      knotTimes.back() = std::max(knotTimes.back(), totalTime_);
      interpolator_ = ZQCatmullRomInterpolator::makeWithPoints(points_, std::move(knotTimes), true);
    } else {
      interpolator_ =
          ZQCatmullRomInterpolator::make(ZQCatmullRomCurveType::centripetal, points_, totalTime_, true);
    }
  }
  if (!diagnostics) return;

  debugOutput_ = std::string();
  if (debugTimer_) debugTimer_->cancel();
  debugTimer_ = platform::TimerSource::make(queue);
  std::weak_ptr<FixturePanTiltCalculator> weakSelf = weak_from_this();
  platform::Scheduler& scheduler = queue->scheduler();
  debugTimer_->setEventHandler([weakSelf, &scheduler] {
    if (auto self = weakSelf.lock()) self->sample(scheduler.wallNow().timeIntervalSinceReferenceDate);
  });
  debugTimer_->scheduleRepeating(scheduler.now() + kDiagnosticSamplingInterval, kDiagnosticSamplingInterval);
  debugTimer_->activate();
  debugCurrentSegment_ = -1;

  std::string& record = *debugOutput_;
  record += "Keyframes:\n";
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (times_) {
      record += fmt::format("{:.2f}\t{:.1f}\t{:.1f}\n", (*times_)[i], points_[i].x, points_[i].y);
    } else {
      record += fmt::format("\t{:.1f}\t{:.1f}\n", points_[i].x, points_[i].y);
    }
  }
  record += "\n";
}

void FixturePanTiltCalculator::tearDown(bool diagnostics) {
  interpolator_.reset();
  if (!diagnostics) return;
  if (debugOutput_) {
    // Every path writes the same file: the last one torn down wins. The file
    // is a diagnostic aid, so a failure to write it is ignored.
    (void)platform::writeFileAtomically(platform::logsDirectory() / kDiagnosticFileName, *debugOutput_);
  }
  if (debugTimer_) debugTimer_->cancel();
  debugTimer_.reset();
  debugOutput_.reset();
}

void FixturePanTiltCalculator::sample(double wallTime) {
  if (!debugOutput_) return;
  const double t = reducedIntoPeriod(wallTime, totalTime_);
  std::int64_t segment = 0;
  if (times_) {
    const auto& times = *times_;
    const auto found = std::find_if(times.begin(), times.end(), [t](double time) { return t < time; });
    segment = std::min<std::int64_t>(found - times.begin(), static_cast<std::int64_t>(times.size()) - 1);
  }
  std::string& record = *debugOutput_;
  if (segment != debugCurrentSegment_) {
    debugCurrentSegment_ = segment;
    const Point& point = points_[static_cast<std::size_t>(segment)];
    record += fmt::format("{:.1f}\t{:.1f}\t", point.x, point.y);
  } else {
    record += "\t\t";
  }
  const Point at = interpolator_ ? interpolator_->interpolateWithTime(t) : points_.front();
  record += fmt::format("{:.1f}\t{:.1f}\n", at.x, at.y);
}

FixturePanTiltCalculatorsStorage FixturePanTiltCalculatorsStorage::copy() const {
  FixturePanTiltCalculatorsStorage copied;
  for (const auto& [fixtureID, entries] : fixtureCalculators) {
    Entries& copiedEntries = copied.fixtureCalculators[fixtureID];
    for (const auto& entry : entries) {
      copiedEntries.push_back(entry ? std::make_shared<FixturePanTiltCalculator>(
                                          entry->points(), entry->times(), entry->totalTime())
                                    : nullptr);
    }
  }
  return copied;
}

// ---- PanTiltCalculator

PanTiltCalculator::PanTiltCalculator(std::shared_ptr<platform::Queue> mixingQueue,
                                     std::shared_ptr<const BeatClock> beatClock, bool diagnosticMode)
    : mixingQueue_(std::move(mixingQueue)),
      beatClock_(std::move(beatClock)),
      diagnosticMode_(diagnosticMode) {}

double PanTiltCalculator::effectiveSpeed() const {
  if (const auto* clock = std::get_if<SequenceClockTiming>(&timingParameters_)) return clock->effectiveSpeed;
  return 1.0;
}

void PanTiltCalculator::start(const SequenceTimingParameters& timing, bool useConstantVelocity,
                              const SequenceStepsEnumerator& stepsEnumerator, WallClockTime t) {
  double sum = 0;
  for (const SequenceStep& step : stepsEnumerator.steps())
    sum += step.effectiveHoldDuration + step.effectiveFadeDuration;
  const double lastLoopDuration =
      stepsEnumerator.steps().empty() ? 0 : sum - stepsEnumerator.steps().back().effectiveFadeDuration;

  stepsEnumerator_ = stepsEnumerator;
  timingParameters_ = timing;
  progressTracker_.start(t, sum, effectiveSpeed());
  useConstantVelocity_ = useConstantVelocity;
  lastLoopDuration_ = lastLoopDuration;

  if (!currentPlaybackOutputSession()) {
    platform::Logger::main().debug(
        "PanTiltCalculator failed to create FixturePanTiltCalculators in start(). They will be created "
        "later.");
    fxCalcsStorage_.reset();
    return;
  }
  fxCalcsStorage_ = buildStorageIfPossible();
  makeLive();
}

void PanTiltCalculator::updateTimingParameters(const SequenceTimingParameters& timing) {
  if (!stepsEnumerator_ || !progressTracker_.isActive) return;
  timingParameters_ = timing;
  progressTracker_.changeSpeed(WallClockTime(mixingQueue_->scheduler().wallNow()), effectiveSpeed());
  if (!currentPlaybackOutputSession()) return;
  tearDown();
  fxCalcsStorage_ = buildStorageIfPossible();
  makeLive();
}

void PanTiltCalculator::adoptState(const PanTiltCalculator& other) {
  progressTracker_ = other.progressTracker_;
  timingParameters_ = other.timingParameters_;
  if (!other.fxCalcsStorage_) return;
  fxCalcsStorage_ = other.fxCalcsStorage_->copy();
  makeLive();
}

std::optional<FixturePosition> PanTiltCalculator::calcPanTiltAngles(const platform::UUID& fixtureID,
                                                                    std::uint16_t beamGroupIndex,
                                                                    WallClockTime time) {
  const ProgressTracker& tracker = progressTracker_;
  if (tracker.isFrozen || tracker.isPaused) return std::nullopt;

  if (stepsEnumerator_ && !fxCalcsStorage_ && currentPlaybackOutputSession()) {
    platform::Logger::main().debug(
        "PanTiltCalculator is creating FixturePanTiltCalculators belatedly in calcPanTiltAngles().");
    fxCalcsStorage_ = buildStorageIfPossible();
    makeLive();
  }

  if (!fxCalcsStorage_) return std::nullopt;
  const auto found = fxCalcsStorage_->fixtureCalculators.find(fixtureID);
  if (found == fxCalcsStorage_->fixtureCalculators.end() || beamGroupIndex >= found->second.size())
    return std::nullopt;
  const auto& entry = found->second[beamGroupIndex];
  if (!entry) return std::nullopt;

  double loopTime = 0;
  if (tracker.isActive) {
    loopTime = time - tracker.effectiveStartTime();
  } else if (std::holds_alternative<SequenceBeatTiming>(timingParameters_)) {
    loopTime = lastLoopDuration_;
  } else if (effectiveSpeed() > 0) {
    loopTime = lastLoopDuration_ / effectiveSpeed();
  }
  return entry->position(loopTime);
}

std::optional<FixturePanTiltCalculatorsStorage> PanTiltCalculator::buildStorageIfPossible() const {
  const auto session = currentPlaybackOutputSession();
  if (!session || progressTracker_.isPaused) return std::nullopt;
  return buildStorage(session->allFixtureSpecs());
}

FixturePanTiltCalculatorsStorage PanTiltCalculator::buildStorage(
    const std::vector<std::shared_ptr<const FixtureSpec>>& specs) const {
  FixturePanTiltCalculatorsStorage storage;
  bool duplicateIDs = false;
  {
    std::unordered_set<platform::UUID> seen;
    for (const auto& spec : specs) {
      if (const auto id = spec ? spec->fixtureID() : std::nullopt; id && !seen.insert(*id).second)
        duplicateIDs = true;
    }
  }
  for (const auto& spec : specs) {
    const PanTiltSpec* panTilt = spec ? spec->panTilt() : nullptr;
    const std::optional<platform::UUID> fixtureID = spec ? spec->fixtureID() : std::nullopt;
    if (!panTilt || !fixtureID) continue;
    if (duplicateIDs) {
      platform::Logger::main().debug("ERROR: Encountered duplicate fixture IDs!");
      continue;
    }
    FixturePanTiltCalculatorsStorage::Entries entries;
    for (const BeamGroup& group : panTilt->beamGroups())
      entries.push_back(buildPath(*fixtureID, FPCNodeSelector::segment(group.firstSegmentIndex())));
    storage.fixtureCalculators.emplace(*fixtureID, std::move(entries));
  }
  return storage;
}

double PanTiltCalculator::stepDuration(const SequenceStep& step, double beatDuration) const {
  if (const auto* clock = std::get_if<SequenceClockTiming>(&timingParameters_))
    return (step.effectiveHoldDuration + step.effectiveFadeDuration) / clock->effectiveSpeed;
  return static_cast<double>(step.effectiveLength) * beatDuration;
}

std::shared_ptr<FixturePanTiltCalculator> PanTiltCalculator::buildPath(const platform::UUID& fixtureID,
                                                                       FPCNodeSelector node) const {
  double beatDuration = 0;
  if (const auto* beat = std::get_if<SequenceBeatTiming>(&timingParameters_)) {
    const double x = beatClock_ ? secondsPerBeat(*beatClock_) : 0;
    const double perBeat = x > 0 && 60 / x > 0 ? 60 / (60 / x) : 0;
    beatDuration = beatsForBeatMultiplier(beat->parameters.multiplier, perBeat);
  }

  std::vector<Point> points;
  std::vector<double> times;
  double total = 0;
  // One loop in playing order, from the state the enumerator had at start.
  SequenceStepsEnumerator walker = *stepsEnumerator_;
  while (true) {
    const SequenceStepsEnumerator::Next next = walker.next();
    if (!next.step || next.completedLoop) break;
    const double duration = stepDuration(*next.step, beatDuration);
    if (!(duration > 0)) continue;
    total += duration;
    const auto store = next.step->preset->fpStore();
    const auto container = store ? store->container(fixtureID) : nullptr;
    if (!container || !container->featureIsDefined(Feature::panTilt)) continue;
    // Reading never grows the container: a segment beyond its last reads the last.
    FPCNodeSelector readAt = node;
    if (const auto segment = node.segmentIndex(); segment && *segment >= container->numberOfSegments())
      readAt = FPCNodeSelector::segment(
          static_cast<std::uint16_t>(std::max<std::int64_t>(container->numberOfSegments() - 1, 0)));
    const auto payload = container->readPayload<PanTiltPayload>(Feature::panTilt, readAt);
    if (!payload) continue;
    points.push_back(Point{payload->panAngle, payload->tiltAngle});
    times.push_back(total);
  }
  if (points.empty()) return nullptr;
  std::optional<std::vector<double>> pathTimes;
  if (!useConstantVelocity_) pathTimes = std::move(times);
  return std::make_shared<FixturePanTiltCalculator>(std::move(points), std::move(pathTimes), total);
}

void PanTiltCalculator::makeLive() {
  if (!fxCalcsStorage_) return;
  for (auto& [fixtureID, entries] : fxCalcsStorage_->fixtureCalculators) {
    for (auto& entry : entries) {
      if (entry) entry->makeLive(diagnosticMode_, mixingQueue_);
    }
  }
}

void PanTiltCalculator::tearDown() {
  if (!fxCalcsStorage_) return;
  for (auto& [fixtureID, entries] : fxCalcsStorage_->fixtureCalculators) {
    for (auto& entry : entries) {
      if (entry) entry->tearDown(diagnosticMode_);
    }
  }
}

}  // namespace tarnovel
