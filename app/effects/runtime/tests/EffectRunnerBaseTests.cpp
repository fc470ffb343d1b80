#include "app/effects/runtime/EffectRunnerBase.h"
#include "app/effects/runtime/tests/EffectTestStage.h"

#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/PersistentFPStore.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "app/engine/CompositeMixerSource.h"
#include "app/engine/PresetMixerSource.h"
#include "app/engine/tests/support/EngineTestSupport.h"
#include "app/playback/BeatClock.h"
#include "app/playback/BeatIntake.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/notify/NotificationCenter.h"
#include "tests/support/AllocationMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarnovel;
using namespace tarnovel::effect_test;
namespace Files = BuiltInFixtureProfiles;

namespace effect_runner_tests {

using Change = EffectRunnerBase::Change;
using Kind = Change::Kind;

// Records what the base hands a runner class.
class RecordingRunner final : public EffectRunnerBase {
 public:
  using EffectRunnerBase::EffectRunnerBase;
  struct NodeCall {
    FPCNodeSelector selector;
    double location;
    friend bool operator==(const NodeCall&, const NodeCall&) = default;
  };
  std::vector<std::vector<Change>> passes;
  std::vector<NodeCall> nodeCalls;

 protected:
  void applyChanges(const std::vector<Change>& changes, double) override { passes.push_back(changes); }
  void applyToNode(const FixtureSpec&, FPCNodeSelector selector, IntermediateFPCNode&,
                   double location) override {
    nodeCalls.push_back({selector, location});
  }
  std::shared_ptr<EffectRunnerBase> makeSimilarRunner(std::shared_ptr<Effect> effect,
                                                      std::uint64_t sessionID) const override {
    return make<RecordingRunner>(std::move(effect), sessionID, environment());
  }
  std::string_view className() const override { return "RecordingRunner"; }
};

void PrintTo(const RecordingRunner::NodeCall& call, std::ostream* os) {
  *os << call.selector.description() << " @" << call.location;
}

std::vector<Kind> kinds(const std::vector<Change>& changes) {
  std::vector<Kind> result;
  for (const auto& change : changes) result.push_back(change.kind);
  return result;
}

// A project, a virtual clock and the runner's surroundings.
class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() {
    environment.mixingQueue = mixingQueue;
    environment.scheduler = &scheduler;
    environment.currentSessionDocument = [this] { return hasSession ? project.document : nullptr; };
    environment.beatGrid = [this] { return grid; };
  }

  std::shared_ptr<RecordingRunner> runnerFor(std::shared_ptr<Effect> effect) {
    return EffectRunnerBase::make<RecordingRunner>(std::move(effect), 1, environment);
  }
  // On the mixing queue, as the engine calls it.
  void prepare(RecordingRunner& runner, double time) {
    mixingQueue->sync([&] { runner.prepare(1, 1, time); });
  }
  double now() const { return scheduler.wallNow().timeIntervalSinceReferenceDate; }

  platform::VirtualScheduler scheduler;
  std::shared_ptr<platform::Queue> mixingQueue = scheduler.makeSerialQueue(platform::queueLabel(".mixing"));
  EffectProject project;
  bool hasSession = true;
  BeatGrid grid;
  EffectRunnerEnvironment environment;
};

TEST_F(RunnerTest, TheMixingEngineConnectsAFreshRunnerAndPreparesItOncePerChange) {
  project.patch(
      {test::newDMXFixture(Files::kRGBPAR, "PAR 1", 0), test::newDMXFixture(Files::kRGBPAR, "PAR 2", 10)});
  project.place("PAR 1", {0, 0});
  project.place("PAR 2", {1, 0});
  // The preset: intensity for both PARs and a pattern effect over them.
  auto preset = test::FakeStepPreset::make("look", 1, 1);
  PersistentFPStore::FixtureIDs ids;
  for (const auto& spec : project.specs.specs) ids.insert(*spec->fixtureID());
  preset->store->matchFixtures(ids);
  for (const auto& id : ids) preset->store->container(id)->setDefined(true, Feature::intensity);
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  preset->store->addEffect(effect, EffectExtent::allBeamsOfFixtures(ids));

  struct Factory final : EffectRunnerFactory {
    EffectRunnerEnvironment environment;
    std::vector<std::shared_ptr<RecordingRunner>> made;
    std::expected<std::shared_ptr<EffectRunner>, std::string> makeRunner(
        const std::shared_ptr<Effect>& effect, std::optional<std::uint64_t> id) override {
      auto runner = EffectRunnerBase::make<RecordingRunner>(effect, id.value_or(0), environment);
      EXPECT_EQ(kinds(runner->pendingChanges()),
                (std::vector<Kind>{Kind::fixturesOrPixelOrder, Kind::initialization, Kind::modifier,
                                   Kind::modifier, Kind::modifier, Kind::movementPath}));
      made.push_back(runner);
      return runner;
    }
  };
  auto factory = std::make_shared<Factory>();
  factory->environment = environment;
  ScopedService<EffectRunnerFactory> factorySlot{factory};

  auto session = std::make_shared<test::TestMixingSession>(project.specs.specs);
  ScopedService<MixingSession> current{session};
  auto root = DocumentMixerSource::make();
  root->prepareForSession(*session);
  auto source = std::make_shared<PresetMixerSource>(preset, MixerSourcePriority{50, 0});
  source->prepareForSession(*session);
  root->addSubsource(source);
  test::switchOn(*source, 10);
  auto tree = session->tree();
  root->advance(*session, 10);
  root->mixTree(*session, tree, 10);

  ASSERT_EQ(factory->made.size(), 1u);
  auto& runner = *factory->made[0];
  ASSERT_EQ(runner.passes.size(), 1u);
  const auto& first = runner.passes[0];
  ASSERT_EQ(first.size(), 9u);
  EXPECT_EQ(kinds(first), (std::vector<Kind>{Kind::fixturesOrPixelOrder, Kind::initialization, Kind::modifier,
                                             Kind::modifier, Kind::modifier, Kind::movementPath,
                                             Kind::modifier, Kind::modifier, Kind::modifier}));
  const MetaModifier order[] = {MetaModifier::speed, MetaModifier::timeOffset, MetaModifier::beatMultiplier};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first[2 + i].modifier, order[i]);
    EXPECT_EQ(first[6 + i].modifier, order[i]);
    EXPECT_EQ(first[6 + i].time, 10);  // the frame that connected it
  }
  EXPECT_EQ(runner.clock().baseTime, 10);
  ASSERT_TRUE(runner.pixelCache());
  EXPECT_EQ(runner.pixelCache()->pixelCount(), 2);
  // Both PARs were written, each at its position.
  EXPECT_EQ(runner.nodeCalls, (std::vector<RecordingRunner::NodeCall>{{FPCNodeSelector::fixture, 0},
                                                                      {FPCNodeSelector::fixture, 1}}));

  // Nothing queued: the next frame hands over nothing.
  root->advance(*session, 11);
  root->mixTree(*session, tree, 11);
  EXPECT_EQ(runner.passes.size(), 1u);
}

TEST_F(RunnerTest, EditsOnTheMainThreadReachTheMixingQueueInOrder) {
  project.patch({test::newDMXFixture(Files::kDimmer, "Dim 1", 0)});
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  effect->setExtent(project.allOf({"Dim 1"}));
  auto runner = runnerFor(effect);
  prepare(*runner, now());
  ASSERT_TRUE(runner->orderedPixels());

  setEffectParameter(*effect, 4.0, "duration");
  setEffectParameter(*effect, 0.5, "phase");
  effect->setParameters({});  // a whole replacement still names the last key
  effect->setChangedParameter(std::nullopt);
  effect->setParameters({{"phase", 0.25}});  // no changed parameter: ignored
  EXPECT_TRUE(runner->pendingChanges().empty()) << "nothing changes before the mixing queue runs";
  scheduler.runUntilIdle();
  EXPECT_EQ(runner->pendingChanges(),
            (std::vector<Change>{Change::parameter("duration"), Change::parameter("phase"),
                                 Change::parameter("phase")}));
  prepare(*runner, now());
  EXPECT_EQ(runner->passes.back(),
            (std::vector<Change>{Change::parameter("duration"), Change::parameter("phase"),
                                 Change::parameter("phase")}));

  // A new extent drops the pixels at once and restarts the effect.
  scheduler.advanceBy(3 * platform::kNanosPerSecond);
  effect->setExtent(EffectExtent());
  scheduler.runUntilIdle();
  EXPECT_FALSE(runner->orderedPixels());
  EXPECT_TRUE(runner->pixelCache()) << "the old cache serves until the change is processed";
  EXPECT_EQ(runner->clock().baseTime, now());
  EXPECT_EQ(runner->pendingChanges(), std::vector<Change>{Change::fixturesOrPixelOrder()});
  prepare(*runner, now());
  EXPECT_TRUE(runner->orderedPixels() && runner->orderedPixels()->empty());

  // An immutable effect is never observed.
  auto frozen = runnerFor(effect->immutableEffect(true));
  prepare(*frozen, now());
  setEffectParameter(*effect, 6.0, "duration");
  scheduler.runUntilIdle();
  EXPECT_TRUE(frozen->pendingChanges().empty());
}

TEST_F(RunnerTest, RelativeEffectsApplyAbsolutelyWhileEdited) {
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  auto runner = runnerFor(effect);
  prepare(*runner, now());
  EXPECT_FALSE(runner->appliesRelatively()) << "no default for relative";
  setEffectParameter(*effect, true, "relative");
  scheduler.runUntilIdle();
  prepare(*runner, now());
  EXPECT_TRUE(runner->appliesRelatively());
  setEffectParameter(*effect, "yes", "relative");  // no boolean value
  scheduler.runUntilIdle();
  prepare(*runner, now());
  EXPECT_FALSE(runner->isRelative());
  setEffectParameter(*effect, std::int64_t{1}, "relative");
  scheduler.runUntilIdle();
  prepare(*runner, now());

  auto runState = PresetRunState::make(nullptr, mixingQueue, scheduler.mainQueue());
  runner->setRunState(runState);
  EXPECT_TRUE(runner->appliesRelatively());
  runState->setEditedEffect(effect);
  EXPECT_FALSE(runner->appliesRelatively());
  runState->setEditedEffect(MutableEffect::make(EffectClass::pattern, Feature::intensity, {}));
  EXPECT_TRUE(runner->appliesRelatively());
}

TEST_F(RunnerTest, APixelChangeWithoutSessionWaitsForOne) {
  project.patch({test::newDMXFixture(Files::kDimmer, "Dim 1", 0)});
  auto effect = Effect::make(EffectClass::pattern, Feature::intensity, {});
  auto mutableEffect = effect->mutableEffect(false);
  mutableEffect->setExtent(project.allOf({"Dim 1"}));
  auto runner = runnerFor(mutableEffect);
  hasSession = false;
  prepare(*runner, now());
  ASSERT_EQ(runner->passes.size(), 1u);
  EXPECT_EQ(runner->passes[0].size(), 5u);
  EXPECT_EQ(runner->pendingChanges(), std::vector<Change>{Change::fixturesOrPixelOrder()});
  EXPECT_FALSE(runner->pixelCache());
  hasSession = true;
  prepare(*runner, now());
  EXPECT_EQ(runner->passes.back(), std::vector<Change>{Change::fixturesOrPixelOrder()});
  EXPECT_TRUE(runner->pixelCache());
}

TEST(EffectTiming, ClockTimingAtExactInstants) {
  using Timing = EffectRunnerBase::Timing;
  using Clock_ = EffectRunnerBase::ClockTiming;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Clock_ timing;
    double effectTime;
    double cycles, phase;  // expected; -1 means unchanged (7 and 0.125)
    double period;
  };
  const Case cases[] = {
      {{0, 1, 4, 0}, 5, 1, 0.25, 4},  {{0, 2, 4, 0}, 5, 2, 0.5, 2},
      {{0, 1, 4, 0}, -3, 0, 0, 4},     // before the base: time 0
      {{0, 1, 4, 0}, nan, 0, 0, 4},    // NaN time counts as 0
      {{0, 0, 4, 0}, 5, -1, -1, 0},    // speed 0: nothing moves
      {{0, nan, 4, 0}, 5, -1, -1, 0},  // NaN speed counts as 0
      {{0, 1, 0, 0}, 5, -1, -1, 0},    // a damaged duration plays a static effect
      {{0, 1, -2, 0}, 5, -1, -1, 0},  {{0, 1, nan, 0}, 5, -1, -1, 0},
      {{0, 1, inf, 0}, 5, -1, -1, 0},
  };
  EffectRunnerEnvironment environment;
  for (const auto& c : cases) {
    Timing timing = c.timing;
    double cycles = 7, phase = 0.125;
    EffectRunnerBase::updateTiming(timing, c.effectTime, 100, cycles, phase, environment);
    EXPECT_EQ(cycles, c.cycles < 0 ? 7 : c.cycles)
        << c.timing.speed << " " << c.timing.duration << " " << c.effectTime;
    EXPECT_EQ(phase, c.phase < 0 ? 0.125 : c.phase) << c.timing.speed << " " << c.timing.duration;
    EXPECT_EQ(std::get<Clock_>(timing).period, c.period);
  }
}

TEST(EffectTiming, DurationChangesKeepCycleAndPhase) {
  EffectRunnerBase::Timing timing = EffectRunnerBase::ClockTiming{5, 1, 4, 4};
  Clock clock(95);  // now 100: elapsed 5, cycle 1 at phase 0.25
  EffectRunnerBase::changeDuration(timing, 2, clock, 100);
  EXPECT_DOUBLE_EQ(clock.baseTime, 97.5);
  double cycles = 0, phase = 0;
  EffectRunnerBase::updateTiming(timing, clock.time(100), clock.baseTime, cycles, phase, {});
  EXPECT_EQ(cycles, 1);
  EXPECT_DOUBLE_EQ(phase, 0.25);

  // Under a millisecond, or to an unusable duration: the clock stays.
  EffectRunnerBase::changeDuration(timing, 2.0005, clock, 100);
  EXPECT_DOUBLE_EQ(clock.baseTime, 97.5);
  EXPECT_EQ(std::get<EffectRunnerBase::ClockTiming>(timing).duration, 2.0005);
  for (double damaged : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    EffectRunnerBase::changeDuration(timing, damaged, clock, 100);
    EXPECT_DOUBLE_EQ(clock.baseTime, 97.5);
  }
  // A paused clock counts up to its pause.
  EffectRunnerBase::Timing paused = EffectRunnerBase::ClockTiming{0, 1, 4, 4};
  Clock pausedClock(90);
  pausedClock.setPaused(true, 95);
  EffectRunnerBase::changeDuration(paused, 2, pausedClock, 100);
  EXPECT_DOUBLE_EQ(pausedClock.baseTime, 97.5);
}

TEST_F(RunnerTest, ClockWritesReachTheRunStateAndPausesFreezeTheEffect) {
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  auto runner = runnerFor(effect);
  auto runState = PresetRunState::make(nullptr, mixingQueue, scheduler.mainQueue());
  runner->setRunState(runState);
  runner->setClockTime(100);
  runner->setClockPaused(true, 103);
  EXPECT_EQ(runner->clock().time(110), 3);
  runner->setClockPaused(false, 105);
  EXPECT_EQ(runner->clock().baseTime, 102);
  EXPECT_EQ(runner->clock().time(110), 8);
  scheduler.runUntilIdle();
  EXPECT_EQ(runState->baseTimesByEffect().at(effect), 102);

  // A runner class's duration change rebases the clock and tells the run state.
  EffectRunnerBase::Timing timing = EffectRunnerBase::ClockTiming{0, 1, 4, 4};
  runner->changeTimingDuration(timing, 2, 107);  // 5 s in: cycle 1, phase 0.25
  EXPECT_EQ(runner->clock().baseTime, 104.5);
  scheduler.runUntilIdle();
  EXPECT_EQ(runState->baseTimesByEffect().at(effect), 104.5);

  // Restarting a paused effect moves both times: it shows time 0.
  runner->setClockPaused(true, 120);
  runner->setClockTime(130);
  EXPECT_EQ(runner->clock().time(200), 0);
  EXPECT_TRUE(runner->clockIsPaused());
}

TEST_F(RunnerTest, BeatTimingFollowsTheGridAt120BPM) {
  // The application's beat clock, set to 120 BPM as a typed tempo does.
  platform::NotificationCenter center;
  auto beatClock = BeatClock::make(scheduler, center);
  beatClock->intake().setTempo(120);
  scheduler.runUntilIdle();
  environment.beatGrid = [beatClock] { return beatClock->grid(); };
  ASSERT_EQ(beatClock->grid().tickInterval, 20'833'333u);
  const platform::HostTime base = beatClock->grid().baseTime;
  const double baseWall = scheduler.wallTime(base).timeIntervalSinceReferenceDate;
  struct Case {
    std::uint64_t multiplier;
    double effectTime;
    std::uint64_t counter;
    double startTicks;  // the cycle's start, in ticks after the base
  };
  const Case cases[] = {
      {24, 1.25, 2, 48},                  // beats of 0.5 s: the third beat started at tick 48
      {48, 1.25, 1, 48},                  // two-beat cycles
      {12, 1.26, 5, 60},                  // half beats
      {96, 1.25, 0, 0},  {24, -4, 0, 0},  // before the base: time 0
  };
  for (const auto& c : cases) {
    EffectRunnerBase::Timing timing = EffectRunnerBase::BeatTiming{0, c.multiplier, 0, 0, 0};
    double cycles = 7, phase = 0.5;
    EffectRunnerBase::updateTiming(timing, c.effectTime, baseWall, cycles, phase, environment);
    const auto& beat = std::get<EffectRunnerBase::BeatTiming>(timing);
    EXPECT_EQ(beat.periodCounter, c.counter) << c.multiplier << " " << c.effectTime;
    EXPECT_NEAR(beat.periodStartTime, c.startTicks * 20'833'333e-9, 1e-6) << c.multiplier;
    EXPECT_NEAR(beat.period, 0.5 * static_cast<double>(c.multiplier) / 24, 1e-6);
    EXPECT_EQ(cycles, 7);
    EXPECT_EQ(phase, 0.5);
  }
  environment.beatGrid = [this] { return grid; };
  grid = BeatGrid{base, 0};  // no tempo
  EffectRunnerBase::Timing timing = EffectRunnerBase::BeatTiming{0, 24, 9, 0, 1};
  double cycles = 0, phase = 0;
  EffectRunnerBase::updateTiming(timing, 3, baseWall, cycles, phase, environment);
  EXPECT_EQ(std::get<EffectRunnerBase::BeatTiming>(timing).periodCounter, 0u);
  EXPECT_EQ(std::get<EffectRunnerBase::BeatTiming>(timing).period, 0);
}

// A pixel bar (a colour per pixel) and a moving head (no colour); the bar's
// beams at x 0 ... 3.5, the head at x 10.
class ApplyToFixture : public RunnerTest {
 protected:
  void SetUp() override {
    project.patch({test::newDMXFixture(Files::kPixelBar, "Bar", 0, 1),
                   test::newDMXFixture(Files::kMovingHead, "Spot", 100)});
    std::vector<platform::Point> beams;
    for (int b = 0; b < 8; ++b) beams.push_back({0.5 * b, 0});
    project.place("Bar", {1.75, 0}, beams);
    project.place("Spot", {10, 0});
  }

  std::vector<RecordingRunner::NodeCall> calls(EffectExtent extent, ZQPixelOrderGranularity granularity,
                                               const std::string& fixture, Feature feature = Feature::color) {
    auto effect = MutableEffect::make(EffectClass::pattern, feature, {});
    effect->setExtent(std::move(extent));
    effect->setPixelOrderGranularity(granularity);
    auto runner = runnerFor(effect);
    prepare(*runner, now());
    auto spec = project.fixture(fixture)->spec();
    auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
    runner->applyToFixture(*spec, *container);
    return runner->nodeCalls;
  }

  using Calls = std::vector<RecordingRunner::NodeCall>;
  static RecordingRunner::NodeCall at(std::uint16_t segment, double location) {
    return {FPCNodeSelector::segment(segment), location};
  }
};

TEST_F(ApplyToFixture, SegmentGranularityVisitsTheCoveredBeamGroups) {
  Calls all;
  for (std::uint16_t s = 0; s < 8; ++s) all.push_back(at(s, s));
  EXPECT_EQ(calls(project.allOf({"Bar", "Spot"}), ZQPixelOrderGranularity::segment, "Bar"), all);
  EXPECT_TRUE(calls(project.allOf({"Bar", "Spot"}), ZQPixelOrderGranularity::segment, "Spot").empty())
      << "no colour: no pixel, no node";
  // Intensity: the head's one group after the bar's master dimmer (at beam 0).
  EXPECT_EQ(
      calls(project.allOf({"Bar", "Spot"}), ZQPixelOrderGranularity::segment, "Spot", Feature::intensity),
      (Calls{at(0, 1)}));

  EffectExtent some = project.allOf({"Spot"});
  some.setBeamsForFixture(EffectExtent::BeamsExtent::specific({1, 2}), project.fixture("Bar")->uuid());
  EXPECT_EQ(calls(some, ZQPixelOrderGranularity::segment, "Bar"), (Calls{at(1, 0), at(2, 1)}));
  EXPECT_TRUE(calls(project.allOf({"Spot"}), ZQPixelOrderGranularity::segment, "Bar").empty());
}

TEST_F(ApplyToFixture, FixtureGranularityVisitsTheFixtureOrItsChosenBeams) {
  // Whole fixtures: the bar at x 1.75 comes first, the head second.
  EXPECT_EQ(calls(project.allOf({"Bar", "Spot"}), ZQPixelOrderGranularity::fixture, "Bar"),
            (Calls{{FPCNodeSelector::fixture, 0}}));
  EXPECT_EQ(
      calls(project.allOf({"Bar", "Spot"}), ZQPixelOrderGranularity::fixture, "Spot", Feature::intensity),
      (Calls{{FPCNodeSelector::fixture, 1}}));
  EffectExtent some = project.allOf({"Spot"});
  some.setBeamsForFixture(EffectExtent::BeamsExtent::specific({1, 2}), project.fixture("Bar")->uuid());
  EXPECT_EQ(calls(some, ZQPixelOrderGranularity::fixture, "Bar"), (Calls{at(1, 0), at(2, 0)}));
  EXPECT_TRUE(calls(project.allOf({"Spot"}), ZQPixelOrderGranularity::fixture, "Bar").empty());
  // No pixel cache yet, or no spec for the feature: nothing.
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::fog, {});
  effect->setExtent(project.allOf({"Spot"}));
  auto runner = runnerFor(effect);
  auto spec = project.fixture("Spot")->spec();
  auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
  runner->applyToFixture(*spec, *container);
  prepare(*runner, now());
  runner->applyToFixture(*spec, *container);
  EXPECT_TRUE(runner->nodeCalls.empty());
}

TEST_F(ApplyToFixture, TheFrameWalkAllocatesNothing) {
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::color, {});
  effect->setExtent(project.allOf({"Bar", "Spot"}));
  effect->setPixelOrderGranularity(ZQPixelOrderGranularity::segment);
  auto runner = runnerFor(effect);
  prepare(*runner, now());
  auto spec = project.fixture("Bar")->spec();
  auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
  runner->nodeCalls.reserve(800);
  double sum = 0;
  {
    test::PeakAllocation peak;
    for (int frame = 0; frame < 100; ++frame) {
      runner->applyToFixture(*spec, *container);
      sum += runner->pixelCache()->pixelLocation(*spec, static_cast<std::uint16_t>(frame % 10));
    }
    if (test::allocationsAreMetered()) EXPECT_EQ(peak.bytes(), 0u);
  }
  EXPECT_EQ(runner->nodeCalls.size(), 800u);
  EXPECT_EQ(sum, 10 * (0 + 1 + 2 + 3 + 4 + 5 + 6 + 7));
}

TEST_F(ApplyToFixture, CopiesContinueTheClockAndThePixels) {
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  effect->setExtent(project.allOf({"Bar", "Spot"}));
  auto runner = runnerFor(effect);
  prepare(*runner, now());
  runner->setClockTime(42);
  auto copy = std::dynamic_pointer_cast<RecordingRunner>(runner->copyForSession(7));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->sessionID(), 7u);
  EXPECT_EQ(copy->clock(), runner->clock());
  EXPECT_EQ(copy->orderedPixels()->size(), runner->orderedPixels()->size());
  EXPECT_FALSE(copy->pixelCache());
  EXPECT_EQ(copy->pendingChanges().size(), 6u);
  auto updated = effect->mutableEffect(true);
  auto next = runner->copyForUpdatedEffect(updated, 8);
  EXPECT_EQ(next->effect(), updated);
  EXPECT_EQ(next->clock().baseTime, 42);
  EXPECT_EQ(runner->description().rfind("[RecordingRunner: ", 0), 0u);
}

}  // namespace effect_runner_tests
