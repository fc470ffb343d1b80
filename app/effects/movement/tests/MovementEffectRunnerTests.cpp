#include "app/effects/movement/MovementEffectRunner.h"

#include "app/document/UserMovementPathsStore.h"
#include "app/effects/patterns/EffectRunnerFactories.h"
#include "app/effects/runtime/tests/EffectTestStage.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "tests/support/AllocationMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tarnovel;
using namespace tarnovel::effect_test;
namespace Files = BuiltInFixtureProfiles;

namespace movement_runner_tests {

constexpr double kDegree = std::numbers::pi / 180;

// Eight moving heads in a row on a virtual clock.
class MovementRunnerTest : public ::testing::Test {
 protected:
  MovementRunnerTest() {
    environment.mixingQueue = mixingQueue;
    environment.scheduler = &scheduler;
    environment.currentSessionDocument = [this] { return project.document; };
    environment.beatGrid = [] { return BeatGrid(); };
    std::vector<DMXFixturePatchingDescriptor> heads;
    for (int i = 0; i < 8; ++i) {
      names.push_back("Spot " + std::to_string(i + 1));
      heads.push_back(test::newDMXFixture(Files::kMovingHead, names.back(), i * 20));
    }
    project.patch(std::move(heads));
    for (int i = 0; i < 8; ++i)
      project.place(names[static_cast<std::size_t>(i)], {static_cast<double>(i), 0});
  }

  std::shared_ptr<MutableEffect> movementEffect(EffectParameters parameters = {}) {
    auto effect = MutableEffect::make(EffectClass::movement, Feature::panTilt, std::move(parameters));
    effect->setExtent(project.allOf(names));
    return effect;
  }
  std::shared_ptr<MovementEffectRunner> runnerFor(std::shared_ptr<Effect> effect) {
    auto runner = EffectRunnerBase::make<MovementEffectRunner>(std::move(effect), 1, environment);
    runner->setGetModifierValue([this](std::int32_t modifier) {
      if (modifier == static_cast<std::int32_t>(Modifier::effectSpeed)) return speed;
      if (modifier == static_cast<std::int32_t>(Modifier::timeOffset)) return timeOffset;
      return 0.0;
    });
    return runner;
  }
  void prepare(MovementEffectRunner& runner, double time, std::int64_t tree = 1) {
    mixingQueue->sync([&] { runner.prepare(tree, 1, time); });
  }
  // The pan/tilt (degrees) the runner writes into each head's container,
  // which holds `base` before.
  std::vector<FixturePosition> frame(MovementEffectRunner& runner, FixturePosition base = {}) {
    std::vector<FixturePosition> result;
    for (const auto& name : names) {
      auto spec = project.fixture(name)->spec();
      auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
      IntermediateFPCNode node(*container, FPCNodeSelector::fixture);
      PanTiltPayload payload;
      payload.panAngle = base.panAngle * kDegree;
      payload.tiltAngle = base.tiltAngle * kDegree;
      node.setPanTiltPayload(payload);
      runner.applyToFixture(*spec, *container);
      const auto written = node.panTiltPayload();
      result.push_back({written.panAngle / kDegree, written.tiltAngle / kDegree});
    }
    return result;
  }
  void edit(MutableEffect& effect, platform::ArchiveValue value, std::string_view key) {
    setEffectParameter(effect, std::move(value), key);
    scheduler.runUntilIdle();
  }

  std::vector<std::string> names;
  platform::VirtualScheduler scheduler;
  std::shared_ptr<platform::Queue> mixingQueue = scheduler.makeSerialQueue(platform::queueLabel(".mixing"));
  EffectProject project;
  EffectRunnerEnvironment environment;
  double speed = 1;
  double timeOffset = 0;
};

void expectDegrees(FixturePosition actual, FixturePosition expected, const std::string& where) {
  EXPECT_NEAR(actual.panAngle, expected.panAngle, 1e-9) << where;
  EXPECT_NEAR(actual.tiltAngle, expected.tiltAngle, 1e-9) << where;
}

// Path 10 is the triangle (0, 90), (60, 30), (-60, 30) timed by length: it
// starts at the top and is halfway round in the middle of its base.
const FixturePosition kTop{0, 90};
const FixturePosition kBaseMiddle{0, 30};

TEST_F(MovementRunnerTest, TheDefaultEffectMovesEveryHeadTogetherAlongPathTen) {
  auto runner = runnerFor(movementEffect());
  const double start = runner->clock().baseTime;
  prepare(*runner, start);
  ASSERT_TRUE(runner->movementPathInterpolator());
  EXPECT_EQ(runner->movementPathInterpolator()->movementPath().identifier.stringValue(), "builtin.010");
  for (const auto& p : frame(*runner)) expectDegrees(p, kTop, "start");
  prepare(*runner, start + 5);
  EXPECT_DOUBLE_EQ(runner->timing().period, 10);
  // The position is added to what each head holds.
  for (const auto& p : frame(*runner, {5, -10})) expectDegrees(p, {5, 20}, "half a cycle");
  prepare(*runner, start + 25);
  for (const auto& p : frame(*runner)) expectDegrees(p, kBaseMiddle, "two and a half cycles");
}

TEST_F(MovementRunnerTest, PhasingOffsetsAndTheTimeOffsetSpreadTheHeads) {
  auto runner = runnerFor(movementEffect({{"phasing", 0.5}, {"panOffset", 10.0}, {"tiltOffset", -5.0}}));
  const double start = runner->clock().baseTime;
  prepare(*runner, start + 5);
  const auto heads = frame(*runner);
  for (std::size_t i = 0; i < heads.size(); ++i) {
    // Half a cycle per place: even places at the base's middle, odd ones at the top.
    const FixturePosition onPath = i % 2 == 0 ? kBaseMiddle : kTop;
    const double place = static_cast<double>(i);
    expectDegrees(heads[i], {onPath.panAngle + 10 * place, onPath.tiltAngle - 5 * place}, names[i]);
  }

  // A time offset adds to the phasing; a negative sum counts from the end
  // of the cycle (0.5 - 1.0 = -0.5 runs as 0.5).
  for (double offset : {0.5, -1.0}) {
    timeOffset = offset;
    prepare(*runner, start + 5);
    EXPECT_DOUBLE_EQ(runner->effectivePhasing(), offset > 0 ? 0.0 : 0.5) << offset;
  }
}

TEST_F(MovementRunnerTest, MirroredPlacesNegateTheChosenAngles) {
  auto runner = runnerFor(movementEffect({{"mirrorPan", true}, {"panOffset", 10.0}, {"tiltOffset", 3.0}}));
  prepare(*runner, runner->clock().baseTime + 2.5);
  const auto plus = runner->pixelOffset(2);
  const auto minus = runner->pixelOffset(-2);
  EXPECT_NE(plus.panAngle, 0);
  EXPECT_DOUBLE_EQ(minus.panAngle, -plus.panAngle);
  EXPECT_DOUBLE_EQ(minus.tiltAngle, plus.tiltAngle);
  const auto zero = runner->pixelOffset(0.0);
  const auto negativeZero = runner->pixelOffset(-0.0);
  EXPECT_DOUBLE_EQ(negativeZero.panAngle, zero.panAngle);

  auto both = runnerFor(movementEffect({{"mirrorPan", true}, {"mirrorTilt", true}, {"tiltOffset", 3.0}}));
  prepare(*both, both->clock().baseTime + 2.5);
  EXPECT_DOUBLE_EQ(both->pixelOffset(-2).tiltAngle, -both->pixelOffset(2).tiltAngle);
}

TEST_F(MovementRunnerTest, SpeedAndDurationChangesKeepThePhase) {
  auto effect = movementEffect();
  auto runner = runnerFor(effect);
  const double start = runner->clock().baseTime;
  prepare(*runner, start);
  prepare(*runner, start + 5);
  const auto middle = frame(*runner);
  expectDegrees(middle[0], kBaseMiddle, "before");

  // Speed 2 from half a cycle on: same place, the rest of the cycle in 2.5 s.
  speed = 2;
  mixingQueue->sync(
      [&] { runner->enqueueModifierChange(static_cast<std::int32_t>(MetaModifier::speed), start + 5); });
  prepare(*runner, start + 5);
  expectDegrees(frame(*runner)[0], kBaseMiddle, "at the change");
  prepare(*runner, start + 7.5);
  expectDegrees(frame(*runner)[0], kTop, "a cycle later");

  // Speed 0 freezes the heads; raising it again goes on from there.
  prepare(*runner, start + 8.75);
  const auto frozenAt = frame(*runner)[0];
  speed = 0;
  mixingQueue->sync(
      [&] { runner->enqueueModifierChange(static_cast<std::int32_t>(MetaModifier::speed), start + 8.75); });
  prepare(*runner, start + 9);
  prepare(*runner, start + 20);
  expectDegrees(frame(*runner)[0], frozenAt, "frozen");
  speed = 2;
  mixingQueue->sync(
      [&] { runner->enqueueModifierChange(static_cast<std::int32_t>(MetaModifier::speed), start + 20); });
  prepare(*runner, start + 20);
  expectDegrees(frame(*runner)[0], frozenAt, "resumed");
  prepare(*runner, start + 21.25);
  expectDegrees(frame(*runner)[0], kBaseMiddle, "resumed a quarter cycle on");

  // A longer duration keeps the phase; a new path starts at its phase 0.
  const double now = runner->clock().baseTime + runner->timing().period * 3.5;
  prepare(*runner, now);
  expectDegrees(frame(*runner)[0], kBaseMiddle, "before the duration edit");
  edit(*effect, 20.0, "duration");
  prepare(*runner, now);
  expectDegrees(frame(*runner)[0], kBaseMiddle, "after the duration edit");
  EXPECT_DOUBLE_EQ(runner->timing().period, 10);
  edit(*effect, "builtin.042", "movementPathIdentifier");
  prepare(*runner, now + 1);
  EXPECT_EQ(runner->clock().baseTime, now + 1);
  expectDegrees(frame(*runner)[0], {0, 45}, "new path");
}

TEST_F(MovementRunnerTest, WithoutAUsableDurationOrPathTheHeadsStandStill) {
  auto runner = runnerFor(movementEffect({{"duration", 0.0}, {"phasing", 0.25}}));
  const double start = runner->clock().baseTime;
  for (double t : {0.0, 3.3, 17.0}) {
    prepare(*runner, start + t);
    for (const auto& p : frame(*runner)) expectDegrees(p, kTop, "duration 0");
  }
  // A user path the project does not hold: only the offsets apply.
  auto lost = runnerFor(movementEffect(
      {{"movementPathIdentifier", MovementPath::Identifier::user(platform::UUID::random()).stringValue()},
       {"panOffset", 10.0}}));
  prepare(*lost, lost->clock().baseTime + 1);
  EXPECT_FALSE(lost->movementPathInterpolator());
  const auto heads = frame(*lost);
  for (std::size_t i = 0; i < heads.size(); ++i)
    expectDegrees(heads[i], {10.0 * static_cast<double>(i), 0}, names[i]);
}

TEST_F(MovementRunnerTest, UserPathEditsReachTheRunnerAtTheNextFrame) {
  MovementPath drawn{MovementPath::Identifier::user(platform::UUID::random()),
                     "Drawn",
                     MovementPath::InterpolationMethod::linear,
                     {{0, 0}, {20 * kDegree, 0}}};
  project.document->movementPaths()->setMovementPath(drawn);
  auto runner = runnerFor(movementEffect({{"movementPathIdentifier", drawn.identifier.stringValue()}}));
  const double start = runner->clock().baseTime;
  prepare(*runner, start + 5);
  expectDegrees(frame(*runner)[0], {20, 0}, "drawn");

  // The edit on the main thread: the runner hears of it, the next frame
  // uses it and the clock runs on.
  drawn.keyPositions[1] = {-40 * kDegree, 10 * kDegree};
  project.document->movementPaths()->setMovementPath(drawn);
  scheduler.runUntilIdle();
  prepare(*runner, start + 5);
  expectDegrees(frame(*runner)[0], {-40, 10}, "edited");
  EXPECT_EQ(runner->clock().baseTime, start);

  // Another path's edit, or deleting this one, changes nothing.
  project.document->movementPaths()->removeMovementPath(drawn.identifier);
  scheduler.runUntilIdle();
  prepare(*runner, start + 5);
  expectDegrees(frame(*runner)[0], {-40, 10}, "deleted");
}

TEST_F(MovementRunnerTest, AStillEffectAsksForOutputOnlyOncePerTree) {
  speed = 0;
  auto still = runnerFor(movementEffect());
  speed = 1;
  auto moving = runnerFor(movementEffect());
  speed = 0;
  const double start = still->clock().baseTime;
  const std::vector<std::pair<std::int64_t, bool>> frames = {{1, true}, {1, false}, {2, true}, {2, false}};
  for (const auto& [tree, expected] : frames) {
    still->clearNeedsUpdate();
    prepare(*still, start + 1, tree);
    EXPECT_EQ(still->needsUpdate(), expected) << tree;
  }
  // A moving effect asks at every frame.
  speed = 1;
  prepare(*moving, start);
  moving->clearNeedsUpdate();
  prepare(*moving, start + 1);
  EXPECT_TRUE(moving->needsUpdate());
}

TEST_F(MovementRunnerTest, TheFactoryMakesMovementRunnersThatCopyTheirState) {
  StoredEffectRunnerFactory factory(environment);
  auto runner = std::dynamic_pointer_cast<MovementEffectRunner>(
      factory.makeRunnerForEffect(movementEffect({{"movementPathIdentifier", "builtin.042"}}), 1));
  ASSERT_TRUE(runner);
  prepare(*runner, runner->clock().baseTime);
  auto copy = std::dynamic_pointer_cast<MovementEffectRunner>(runner->copyForSession(2));
  ASSERT_TRUE(copy);
  ASSERT_TRUE(copy->movementPathInterpolator());
  EXPECT_EQ(copy->movementPathInterpolator()->movementPath().identifier,
            MovementPath::Identifier::builtin(42));
  EXPECT_EQ(copy->clock().baseTime, runner->clock().baseTime);
}

TEST_F(MovementRunnerTest, TheFrameWalkAllocatesNothing) {
  auto runner = runnerFor(movementEffect({{"phasing", 0.125}, {"movementPathIdentifier", "builtin.011"}}));
  prepare(*runner, runner->clock().baseTime + 1.3);
  auto spec = project.fixture(names[3])->spec();
  auto container = IntermediateFPContainer::makeForFixtureSpec(*spec);
  IntermediateFPCNode node(*container, FPCNodeSelector::fixture);
  {
    test::PeakAllocation peak;
    for (int frame = 0; frame < 100; ++frame) runner->applyToFixture(*spec, *container);
    if (test::allocationsAreMetered()) EXPECT_EQ(peak.bytes(), 0u);
  }
  // The offsets added up over the hundred walks.
  EXPECT_NEAR(node.panTiltPayload().panAngle, 100 * runner->pixelOffset(3).panAngle, 1e-9);
  EXPECT_NE(node.panTiltPayload().panAngle, 0);
}

}  // namespace movement_runner_tests
