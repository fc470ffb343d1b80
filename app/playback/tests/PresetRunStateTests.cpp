#include "app/playback/tests/support/PresetTestSupport.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/Fixture.h"
#include "app/playback/PlaybackOutputSession.h"
#include "app/playback/PresetRunState.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/Queue.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;

namespace {

class RecordingRunner final : public RunStateEffectRunner {
 public:
  void setClockBaseTime(double wallTime) override { baseTimes.push_back(wallTime); }
  void setPaused(bool paused) override { pauses.push_back(paused); }
  std::shared_ptr<PresetRunState> runState() const override { return reportsTo.lock(); }

  std::vector<double> baseTimes;
  std::vector<bool> pauses;
  std::weak_ptr<PresetRunState> reportsTo;
};

// The preset's mixer source: runners per effect object, made on request, and
// the features marked dirty (by spec index).
class RecordingMixerSource final : public RunStateMixerSource {
 public:
  std::shared_ptr<RunStateEffectRunner> effectRunner(const std::shared_ptr<const Effect>& effect,
                                                     const platform::UUID& sessionID, bool create) override {
    EXPECT_EQ(sessionID, expectedSession);
    auto& runner = runners[effect.get()];
    if (!runner && create) {
      runner = std::make_shared<RecordingRunner>();
      runner->reportsTo = runState;
    }
    return runner;
  }
  void markFeatureDirty(std::int64_t fixtureIndex, const Feature& feature) override {
    dirty.emplace_back(fixtureIndex, feature);
  }

  platform::UUID expectedSession;
  std::weak_ptr<PresetRunState> runState;
  std::map<const Effect*, std::shared_ptr<RecordingRunner>> runners;
  std::vector<std::pair<std::int64_t, Feature>> dirty;
};

class SessionOfProject final : public PlaybackOutputSession {
 public:
  SessionOfProject(std::shared_ptr<Document> document, std::vector<std::shared_ptr<const FixtureSpec>> specs)
      : document_(std::move(document)), specs_(std::move(specs)) {}
  const std::vector<std::shared_ptr<const FixtureSpec>>& allFixtureSpecs() const override { return specs_; }
  void writeHueActivationLog(std::string_view, double, const std::vector<platform::UUID>&) const override {}
  std::optional<platform::UUID> sessionIdentifier() const override { return identifier; }
  std::shared_ptr<Document> document() const override { return document_; }

  platform::UUID identifier = platform::UUID::random();

 private:
  std::shared_ptr<Document> document_;
  std::vector<std::shared_ptr<const FixtureSpec>> specs_;
};

class PresetRunStateTest : public ::testing::Test {
 protected:
  PresetRunStateTest() {
    mixerSource->expectedSession = session->identifier;
    mixerSource->runState = runState;
  }

  std::shared_ptr<const Effect> effectOn(Feature feature, std::initializer_list<std::string_view> fixtures) {
    auto effect = MutableEffect::make(EffectClass::movement, feature, {});
    std::vector<platform::UUID> ids;
    for (auto name : fixtures) ids.push_back(project.fixture(name)->uuid());
    effect->setExtent(EffectExtent::allBeamsOfFixtures(ids));
    return effect;
  }

  PresetTestEnvironment environment;
  TestProject project = makeProject({{Files::kDimmer, "Dim"}, {Files::kMovingHead, "Spot"}});
  std::shared_ptr<SessionOfProject> session =
      std::make_shared<SessionOfProject>(project.document, project.specs.specs);
  std::shared_ptr<RecordingMixerSource> mixerSource = std::make_shared<RecordingMixerSource>();
  std::shared_ptr<PresetRunState> runState = PresetRunState::make(
      mixerSource, environment.scheduler.makeSerialQueue(platform::queueLabel(".mixing")),
      environment.scheduler.mainQueue());
};

TEST_F(PresetRunStateTest, MovingAnEffectMakesItsRunnerAndReportsTheTimeUnderItsOwnKey) {
  auto effect = effectOn(Feature::panTilt, {"Spot"});
  auto twin = effectOn(Feature::panTilt, {"Spot"});  // equal content, another object
  EXPECT_NE(PresetRunState::baseTimeKey(*effect), PresetRunState::baseTimeKey(*twin));
  EXPECT_TRUE(PresetRunState::baseTimeKey(*effect).starts_with("baseTime-0x"));
  EXPECT_EQ(PresetRunState::baseTimeKey(*effect).size(), std::string("baseTime-0x").size() + 16);

  // Without an output session the request is dropped.
  runState->changeBaseTime(effect, 10);
  environment.drain();
  EXPECT_TRUE(mixerSource->runners.empty());
  EXPECT_TRUE(runState->baseTimesByEffect().empty());

  ScopedService<PlaybackOutputSession> current(session);
  std::vector<bool> announcements;
  auto token = runState->observe(
      PresetRunState::baseTimeKey(*effect), platform::ObservingOptions::prior,
      [&](const platform::KeyValueChange& change) { announcements.push_back(change.isPrior); });
  runState->changeBaseTime(effect, 12.5);
  // Asynchronous both ways: nothing is stored before the queues ran.
  EXPECT_TRUE(runState->baseTimesByEffect().empty());
  environment.drain();
  ASSERT_EQ(mixerSource->runners.count(effect.get()), 1u);
  EXPECT_EQ(mixerSource->runners[effect.get()]->baseTimes, (std::vector<double>{12.5}));
  EXPECT_EQ(runState->baseTimesByEffect().at(effect), 12.5);
  EXPECT_EQ(announcements, (std::vector<bool>{true, false}));
  EXPECT_FALSE(runState->baseTimesByEffect().contains(twin));
}

TEST_F(PresetRunStateTest, PausingMarksTheFeatureDirtyAndOnlyPausedEffectsAreListed) {
  ScopedService<PlaybackOutputSession> current(session);
  const std::int64_t spot = project.fixture("Spot")->spec()->index();
  auto effect = effectOn(Feature::panTilt, {"Dim", "Spot"});

  // No runner: no flag, but the fixtures of the extent that have the
  // feature are recomputed (the dimmer has no pan/tilt).
  runState->changePausedState(true, effect);
  environment.drain();
  EXPECT_EQ(mixerSource->runners[effect.get()], nullptr);
  EXPECT_TRUE(runState->pausedFlagsByEffect().empty());
  EXPECT_EQ(mixerSource->dirty, (std::vector<std::pair<std::int64_t, Feature>>{{spot, Feature::panTilt}}));

  runState->changeBaseTime(effect, 3);
  runState->changePausedState(true, effect);
  environment.drain();
  EXPECT_EQ(mixerSource->runners[effect.get()]->pauses, (std::vector<bool>{true}));
  EXPECT_EQ(runState->pausedFlagsByEffect().at(effect), true);

  // Resuming removes the entry rather than storing false.
  runState->changePausedState(false, effect);
  environment.drain();
  EXPECT_EQ(mixerSource->runners[effect.get()]->pauses, (std::vector<bool>{true, false}));
  EXPECT_FALSE(runState->pausedFlagsByEffect().contains(effect));
  EXPECT_EQ(mixerSource->dirty.size(), 3u);

  // The edited effect is a box the runners read from the mixing queue.
  runState->setEditedEffect(effect);
  EXPECT_EQ(runState->editedEffect(), effect);
}

}  // namespace
