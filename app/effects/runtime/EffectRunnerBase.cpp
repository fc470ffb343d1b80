#include "app/effects/runtime/EffectRunnerBase.h"

#include "TarnovelBase/BaseFunctions.h"

#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/effects/runtime/EffectParameterDefaults.h"
#include "app/engine/OutputEngine.h"
#include "app/engine/OutputSession.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/format.h>

#include <cmath>
#include <unordered_set>

namespace tarnovel {

namespace {

constexpr std::string_view kObservedKeyPaths[] = {"observableExtent", "pixelOrder", "pixelOrderGranularity",
                                                  "parameters"};

double zeroIfNaN(double value) {
  return std::isnan(value) ? 0.0 : value;
}

const BeamGroup* beamGroupWithIndex(const FeatureSpec& featureSpec, std::uint16_t index) {
  const auto& groups = featureSpec.beamGroups();
  if (index < groups.size() && groups[index].index() == index) return &groups[index];
  for (const auto& group : groups)
    if (group.index() == index) return &group;
  return nullptr;
}

}  // namespace

// ---- Environment

EffectRunnerEnvironment EffectRunnerEnvironment::forEngine(const OutputEngine& engine,
                                                           std::function<BeatGrid()> beatGrid) {
  EffectRunnerEnvironment environment;
  environment.mixingQueue = engine.mixingQueue();
  environment.scheduler = &engine.scheduler();
  environment.currentSessionDocument = []() -> std::shared_ptr<Document> {
    auto session = OutputSession::current();
    return session ? session->document() : nullptr;
  };
  environment.beatGrid = std::move(beatGrid);
  return environment;
}

double EffectRunnerEnvironment::wallNow() const {
  return (scheduler ? *scheduler : platform::Scheduler::real()).wallNow().timeIntervalSinceReferenceDate;
}

// ---- Change

std::string EffectRunnerBase::Change::description() const {
  switch (kind) {
    case Kind::initialization:
      return "initialization";
    case Kind::fixturesOrPixelOrder:
      return "fixturesOrPixelOrder";
    case Kind::parameter:
      return "parameter(" + key + ")";
    case Kind::modifier:
      return fmt::format("modifier({}, {})", static_cast<int>(modifier), time);
    case Kind::movementPath:
      return "movementPath";
  }
  return "?";
}

// ---- Timing

void EffectRunnerBase::updateTiming(Timing& timing, double effectTime, double baseTime, double& cycleCount,
                                    double& phase, const EffectRunnerEnvironment& environment) {
  const double et = std::max(zeroIfNaN(effectTime), 0.0);
  if (auto* clock = std::get_if<ClockTiming>(&timing)) {
    const double speed = zeroIfNaN(clock->speed);
    if (!(speed > 0) || !(clock->duration > 0) || !std::isfinite(clock->duration)) return;
    const double period = clock->duration / speed;
    if (!std::isfinite(period) || !(period > 0)) return;
    cycleCount = std::floor(et / period);
    phase = std::fmod(et, period) / period;
    clock->effectTime = et;
    clock->speed = speed;
    clock->period = period;
    return;
  }
  auto& beat = std::get<BeatTiming>(timing);
  const std::uint64_t m = beat.effectiveBeatMultiplier;
  if (m == 0) platform::fatal("An effective beat multiplier of 0 is outside the data model.");
  const BeatGrid grid = environment.beatGrid ? environment.beatGrid() : BeatGrid{};
  platform::Scheduler& scheduler =
      environment.scheduler ? *environment.scheduler : platform::Scheduler::real();
  const platform::HostTime host = scheduler.hostTime(platform::Date{et + zeroIfNaN(baseTime)});
  const std::uint64_t gridTime = grid.latestGridTime(host, m);
  std::uint64_t ticks = 0;
  if (gridTime >= grid.baseTime && grid.tickInterval != 0)
    ticks = (gridTime - grid.baseTime) / grid.tickInterval;
  const double bpm = bpmFromTickInterval(grid.tickInterval);
  const double secondsPerBeat = bpm > 0 ? 60.0 / bpm : 0.0;
  beat.effectTime = et;
  beat.periodCounter = ticks / m;
  beat.periodStartTime = scheduler.wallTime(gridTime).timeIntervalSinceReferenceDate - zeroIfNaN(baseTime);
  beat.period = secondsPerBeat * static_cast<double>(m) / 24.0;
}

void EffectRunnerBase::changeDuration(Timing& timing, double newDuration, Clock& clock, double now) {
  auto* clockTiming = std::get_if<ClockTiming>(&timing);
  if (!clockTiming) platform::fatal("Fatal error");
  const double d = clockTiming->duration;
  const double s = zeroIfNaN(clockTiming->speed);
  const bool usable = newDuration > 0 && std::isfinite(newDuration);
  if (d > 0 && std::isfinite(d) && s > 0 && usable && std::abs(d - newDuration) >= 0.001) {
    const double elapsed = clock.time(now);
    const double oldPeriod = d / s;
    const double newPeriod = newDuration / s;
    const double cycles = std::floor(elapsed / oldPeriod);
    const double fraction = std::fmod(elapsed, oldPeriod) / oldPeriod;
    if (std::isfinite(cycles) && std::isfinite(fraction))
      clock.baseTime = now - cycles * newPeriod - fraction * newPeriod;
  }
  clockTiming->duration = newDuration;
}

// ---- Life

EffectRunnerBase::EffectRunnerBase(std::shared_ptr<Effect> effect, std::uint64_t sessionID,
                                   EffectRunnerEnvironment environment)
    : effect_(std::move(effect)), sessionID_(sessionID), environment_(std::move(environment)) {
  if (!effect_) platform::fatal("Effect must not be nil!");
  pendingChanges_.push_back(Change::fixturesOrPixelOrder());
  pendingChanges_.push_back(Change::initialization());
  for (auto modifier : {MetaModifier::speed, MetaModifier::timeOffset, MetaModifier::beatMultiplier})
    pendingChanges_.push_back(Change::modifierChange(modifier, environment_.wallNow()));
  pendingChanges_.push_back(Change::movementPath());
}

EffectRunnerBase::~EffectRunnerBase() = default;

void EffectRunnerBase::startObservingEffect() {
  auto mutableEffect = std::dynamic_pointer_cast<MutableEffect>(effect_);
  if (!mutableEffect) return;
  std::weak_ptr<EffectRunnerBase> weak = weak_from_this();
  auto queue = environment_.mixingQueue;
  const Effect* observed = effect_.get();
  for (std::string_view keyPath : kObservedKeyPaths) {
    const bool isParameters = keyPath == "parameters";
    observations_.push_back(
        effect_->observe(keyPath, platform::ObservingOptions::none,
                         [weak, queue, observed, isParameters](const platform::KeyValueChange&) {
                           if (!queue) return;
                           if (!isParameters) {
                             queue->async([weak] {
                               if (auto self = weak.lock()) self->invalidatePixels();
                             });
                             return;
                           }
                           auto key = observed->changedParameter();
                           if (!key) return;
                           queue->async([weak, key = *key]() mutable {
                             if (auto self = weak.lock()) self->enqueueParameterChange(std::move(key));
                           });
                         }));
  }
}

std::string EffectRunnerBase::description() const {
  return fmt::format("[{}: {}]", className(), effect_->description());
}

// ---- The mixing engine's side

bool EffectRunnerBase::appliesRelatively() const {
  if (!isRelative_) return false;
  if (auto state = runState_.lock()) {
    auto edited = state->editedEffect();
    if (edited && edited.get() == effect_.get()) return false;
  }
  return true;
}

void EffectRunnerBase::setGetModifierValue(std::function<double(std::int32_t modifier)> getModifierValue) {
  getModifierValue_ = std::move(getModifierValue);
}

double EffectRunnerBase::modifierValue(Modifier modifier, double neutral) const {
  return getModifierValue_ ? getModifierValue_(static_cast<std::int32_t>(modifier)) : neutral;
}

void EffectRunnerBase::enqueueModifierChange(std::int32_t metaModifier, double time) {
  pendingChanges_.push_back(Change::modifierChange(static_cast<MetaModifier>(metaModifier), time));
}

void EffectRunnerBase::enqueueModifierChanges() {
  const double time = environment_.wallNow();
  for (auto modifier : {MetaModifier::speed, MetaModifier::timeOffset, MetaModifier::beatMultiplier})
    pendingChanges_.push_back(Change::modifierChange(modifier, time));
}

void EffectRunnerBase::enqueueParameterChange(std::string key) {
  pendingChanges_.push_back(Change::parameter(std::move(key)));
}

void EffectRunnerBase::invalidatePixels() {
  orderedPixels_.reset();
  pendingChanges_.push_back(Change::fixturesOrPixelOrder());
  setClockTime(environment_.wallNow());
}

void EffectRunnerBase::prepare(std::int64_t mixingTreeID, std::uint64_t, double frameTime) {
  if (mixingTreeID < 1 || mixingTreeID > static_cast<std::int64_t>(kMixingTreeCount))
    platform::fatal(fmt::format("Mixing tree identifier {} is outside 1...32.", mixingTreeID));
  processPendingChanges(frameTime);
}

void EffectRunnerBase::resolveIsRelative() {
  auto value = effectParameterValue(*effect_, "relative");
  isRelative_ = value ? value->boolValue().value_or(false) : false;
}

void EffectRunnerBase::processPendingChanges(double frameTime) {
  if (pendingChanges_.empty()) return;
  std::vector<Change> changes = std::move(pendingChanges_);
  pendingChanges_.clear();
  std::vector<Change> handled;
  handled.reserve(changes.size());
  for (auto& change : changes) {
    switch (change.kind) {
      case Change::Kind::initialization:
      case Change::Kind::parameter:
        resolveIsRelative();
        break;
      case Change::Kind::fixturesOrPixelOrder: {
        auto document = environment_.currentSessionDocument ? environment_.currentSessionDocument() : nullptr;
        if (!document) {
          // Without a session there is no document to order the pixels in:
          // the change waits for a frame that has one.
          pendingChanges_.push_back(std::move(change));
          continue;
        }
        rebuildPixelCache(*document);
        break;
      }
      case Change::Kind::modifier:
      case Change::Kind::movementPath:
        break;
    }
    handled.push_back(std::move(change));
  }
  if (!handled.empty()) applyChanges(handled, frameTime);
}

void EffectRunnerBase::applyChanges(const std::vector<Change>&, double) {}

void EffectRunnerBase::rebuildOrderedPixels(const Document& document) {
  auto order = effect_->pixelOrder();
  const std::uint64_t category = pixelOrderCategory(order->type());
  std::optional<ZQPixelOrderGranularity> granularity;
  if (category == 1 || category == 2 || category == 3 || category == 8)
    granularity = effect_->pixelOrderGranularity();
  orderedPixels_ = orderedEffectPixels(*order, effect_->extent(), document, effect_->feature(), granularity,
                                       environment_.random);
}

void EffectRunnerBase::rebuildPixelCache(const Document& document) {
  if (!orderedPixels_) rebuildOrderedPixels(document);
  std::vector<std::shared_ptr<Fixture>> fixtures;
  std::unordered_set<const Fixture*> seen;
  bool anyBeamGroup = false;
  for (const auto& [position, pixels] : *orderedPixels_) {
    for (const auto& pixel : pixels) {
      if (pixel.beamGroup) anyBeamGroup = true;
      if (pixel.fixture && seen.insert(pixel.fixture.get()).second) fixtures.push_back(pixel.fixture);
    }
  }
  pixelCache_ = EffectPixelCache::build(
      *orderedPixels_, specsForFixtures(fixtures),
      anyBeamGroup ? ZQPixelOrderGranularity::segment : ZQPixelOrderGranularity::fixture);
}

std::vector<std::shared_ptr<const FixtureSpec>> EffectRunnerBase::specsForFixtures(
    const std::vector<std::shared_ptr<Fixture>>& fixtures) {
  std::vector<std::shared_ptr<const FixtureSpec>> specs;
  specs.reserve(fixtures.size());
  for (const auto& fixture : fixtures)
    if (auto spec = fixture->spec()) specs.push_back(std::move(spec));
  return specs;
}

void EffectRunnerBase::applyToFixture(const FixtureSpec& spec, IntermediateFPContainer& container) {
  if (!pixelCache_) return;
  const FeatureSpec* featureSpec = spec.featureSpecForFeature(effect_->feature());
  if (!featureSpec) return;
  auto fixtureID = spec.fixtureID();
  if (!fixtureID) platform::fatal(fmt::format("{} has no fixture identifier!", spec.description()));
  const auto beams = effect_->extent().beamsExtentForFixture(*fixtureID);
  using Kind = EffectExtent::BeamsExtent::Kind;
  if (beams.kind() == Kind::none) return;
  const auto segments = static_cast<std::uint32_t>(std::min<std::int64_t>(
      container.numberOfSegments(), static_cast<std::int64_t>(spec.numberOfSegments())));

  auto segmentIsCovered = [&](std::uint16_t segment, std::uint16_t& group) {
    auto index = featureSpec->beamGroupIndexForSegment(segment);
    if (!index) return false;
    group = *index;
    if (beams.kind() == Kind::all) return true;
    const BeamGroup* beamGroup = beamGroupWithIndex(*featureSpec, *index);
    return beamGroup && beamGroup->beamIndexesIntersect(beams.indexes());
  };

  if (pixelCache_->granularity() == ZQPixelOrderGranularity::segment) {
    for (std::uint32_t i = 0; i < segments; ++i) {
      std::uint16_t group = 0;
      const auto segment = static_cast<std::uint16_t>(i);
      if (!segmentIsCovered(segment, group)) continue;
      const double location = pixelCache_->pixelLocation(spec, group);
      IntermediateFPCNode node(container, FPCNodeSelector::segment(segment));
      applyToNode(spec, FPCNodeSelector::segment(segment), node, location);
    }
    return;
  }
  const double location = pixelCache_->pixelLocation(spec, 0);
  if (beams.kind() == Kind::all) {
    IntermediateFPCNode node(container, FPCNodeSelector::fixture);
    applyToNode(spec, FPCNodeSelector::fixture, node, location);
    return;
  }
  for (std::uint32_t i = 0; i < segments; ++i) {
    std::uint16_t group = 0;
    const auto segment = static_cast<std::uint16_t>(i);
    if (!segmentIsCovered(segment, group)) continue;
    IntermediateFPCNode node(container, FPCNodeSelector::segment(segment));
    applyToNode(spec, FPCNodeSelector::segment(segment), node, location);
  }
}

void EffectRunnerBase::applyToNode(const FixtureSpec&, FPCNodeSelector, IntermediateFPCNode&, double) {}

std::shared_ptr<EffectRunner> EffectRunnerBase::copyForSession(std::optional<std::uint64_t> sessionID) const {
  auto copy = makeSimilarRunner(effect_, sessionID.value_or(0));
  copy->setClock(clock_);
  copy->orderedPixels_ = orderedPixels_;
  return copy;
}

std::shared_ptr<EffectRunnerBase> EffectRunnerBase::copyForUpdatedEffect(
    std::shared_ptr<Effect> updatedEffect, std::uint64_t sessionID) const {
  if (!updatedEffect || updatedEffect->effectClass() != effect_->effectClass() ||
      !(updatedEffect->extent() == effect_->extent()))
    platform::fatal(
        fmt::format("{} cannot continue with an effect of another class or extent.", description()));
  auto copy = makeSimilarRunner(std::move(updatedEffect), sessionID);
  copy->setClock(clock_);
  copy->orderedPixels_ = orderedPixels_;
  return copy;
}

// ---- Clock

void EffectRunnerBase::setClock(const Clock& clock) {
  clock_ = clock;
  if (auto state = runState_.lock()) state->setBaseTime(effect_, clock_.baseTime);
}

void EffectRunnerBase::setRunState(const std::shared_ptr<PresetRunState>& runState) {
  runState_ = runState;
  if (runState) runState->setBaseTime(effect_, clock_.baseTime);
}

void EffectRunnerBase::setClockBaseTime(double wallTime) {
  Clock clock = clock_;
  clock.baseTime = wallTime;
  setClock(clock);
}

void EffectRunnerBase::setClockPaused(bool paused, double time) {
  Clock clock = clock_;
  clock.setPaused(paused, time);
  setClock(clock);
}

void EffectRunnerBase::setClockTime(double time) {
  Clock clock = clock_;
  clock.baseTime = time;
  setClock(clock);
  if (clock_.isPaused()) {
    clock.movePauseTime(time);
    setClock(clock);
  }
}

void EffectRunnerBase::changeTimingDuration(Timing& timing, double newDuration, double now) {
  Clock clock = clock_;
  changeDuration(timing, newDuration, clock, now);
  if (!(clock == clock_)) setClock(clock);
}

void EffectRunnerBase::removePendingChanges(Change::Kind kind) {
  std::erase_if(pendingChanges_, [kind](const Change& change) { return change.kind == kind; });
}

void EffectRunnerBase::logErrorOnce(std::string_view stage, std::string_view error) {
  if (didLogError_) return;
  didLogError_ = true;
  platform::Logger::main().fault("*** Caught error while {} {}. This warning appears only once per effect.",
                                 stage, className());
  platform::Logger::main().fault("*** Here's the error: {}", error);
}

// ---- Shared timing rules of the runner classes

bool EffectRunnerBase::standsStill(const Timing& timing) {
  if (const auto* clock = std::get_if<ClockTiming>(&timing)) return !(clock->speed > 0);
  return !(std::get<BeatTiming>(timing).period > 0);
}

std::uint64_t EffectRunnerBase::effectiveBeatMultiplier(const Effect& effect, double modifierFactor) {
  // Damaged values are brought into 0...2^32 before scaling.
  auto nonNegativeWhole = [](double value) -> std::uint64_t {
    if (!(value > 0)) return 0;
    return static_cast<std::uint64_t>(std::min(value, 4294967296.0));
  };
  return scaleBeatMultiplier(
      nonNegativeWhole(static_cast<double>(patternIntegerParameter(effect, "beatMultiplier"))),
      nonNegativeWhole(std::trunc(modifierFactor)));
}

void EffectRunnerBase::changeClockSpeed(ClockTiming& timing, double t) {
  const double newSpeed = modifierValue(Modifier::effectSpeed, 1.0);
  const double oldSpeed = timing.speed;
  const double duration = timing.duration;
  double base = clock_.baseTime;
  if (speedHasBeenInitialized_ && duration > 0 && newSpeed > 0 && std::abs(oldSpeed - newSpeed) >= 0.001) {
    const double newPeriod = duration / newSpeed;
    if (oldSpeed > 0) {
      const double oldPeriod = duration / oldSpeed;
      // The paused instant when paused, else the change's.
      const double elapsed = clock_.time(t);
      const double cycles = std::floor(elapsed / oldPeriod);
      const double within = elapsed - cycles * oldPeriod;
      base = t - cycles * newPeriod - (within / oldPeriod) * newPeriod;
    } else {
      base = t - lastPeriodCounter_ * newPeriod - lastPhase_ * newPeriod;
    }
  }
  speedHasBeenInitialized_ = true;
  timing.speed = newSpeed;
  if (std::isfinite(base)) setClockBaseTime(base);
}

}  // namespace tarnovel
