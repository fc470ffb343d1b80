#include "app/document/ZQCuelistNode.h"
#include "app/playback/Cue.h"
#include "app/playback/CuelistRunState.h"
#include "app/playback/CuelistRunner.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/tests/support/CueTestSupport.h"
#include "app/playback/tests/support/PlaybackTestSupport.h"
#include "platform/notify/NotificationCenter.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <fmt/core.h>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

// A cuelist of cues A (hold 2, fade 1), B (hold 3, fade 2, sine curves) and
// C (hold -1: waits for Go, fade 0.5) on virtual time from t0.
class CuelistRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widget = PlaybackCuelistWidget::make(project.document);
    a = addCue("A", 2, 1);
    b = addCue("B", 3, 2);
    b->fadeConfiguration()->setItems({FadeConfiguration::Item::make(Curve::sine())});
    c = addCue("C", -1, 0.5);
    controller = std::dynamic_pointer_cast<RecordingCuelistController>(widget->controllerForOutput());
    runner = controller->runner();
    runState = controller->runState();
    t0 = now();
  }
  void TearDown() override { scheduler().runUntilIdle(); }

  std::shared_ptr<Cue> addCue(std::string name, double hold, double fade) {
    auto cue = Cue::make();
    cue->setName(std::move(name));
    cue->setHoldDuration(hold);
    cue->setFadeDuration(fade);
    widget->append(cue);
    return cue;
  }
  platform::VirtualScheduler& scheduler() { return environment.presets.scheduler; }
  double now() { return environment.now(); }
  // Runs the timers up to t0 + seconds.
  void runUntil(double seconds) {
    const double target = t0 + seconds;
    scheduler().advanceTo(scheduler().hostTime(platform::Date{target}));
  }
  // "on B @2 /1" for each switch since `from`; "!" marks fades under way
  // that are not cancelled.
  std::string switches(std::size_t from = 0) {
    std::string text;
    const auto& all = environment.cueLog().switches;
    for (std::size_t i = from; i < all.size(); ++i) {
      if (!text.empty()) text += ", ";
      text += fmt::format("{} {} @{:g} /{:g}{}", all[i].active ? "on" : "off", all[i].cue, all[i].time - t0,
                          all[i].duration, all[i].cancelFades ? "" : "!");
    }
    return text;
  }
  std::size_t switchCount() { return environment.cueLog().switches.size(); }
  FakeProgressStore& store() { return static_cast<FakeProgressStore&>(*controller->progressStore()); }

  CueTestEnvironment environment;
  TestProject project = makeProject({{BuiltInFixtureProfiles::kDimmer, "A"}});
  std::shared_ptr<PlaybackCuelistWidget> widget;
  std::shared_ptr<Cue> a, b, c;
  std::shared_ptr<RecordingCuelistController> controller;
  std::shared_ptr<CuelistRunner> runner;
  std::shared_ptr<CuelistRunState> runState;
  double t0 = 0;
};

TEST_F(CuelistRunnerTest, GoRunsThroughFadesAndHoldsAndWaitsForGo) {
  runState->go(t0);
  EXPECT_TRUE(runner->isStarted());
  runUntil(20);
  // A comes on at once (the list was not started yet); every later
  // crossfade takes the timing of the cue being left.
  EXPECT_EQ(switches(), "on A @0 /0, on B @2 /1, off A @2 /1, on C @6 /2, off B @6 /2");
  EXPECT_EQ(runner->phase(), ZQCuelistPhase::holding);
  EXPECT_TRUE(runner->isWaitingForGo());
  EXPECT_TRUE(runState->isWaitingForGo());
  EXPECT_EQ(runState->activeCue(), c);

  // Go at the end of a list that does not loop switches the last cue off
  // with its own fade-out; with no cue active the runner stops.
  c->setFadeOutDuration(1.5);
  runner->goForward(std::nullopt, t0 + 20);
  EXPECT_EQ(switches(5), "off C @20 /1.5!");
  EXPECT_FALSE(runner->isStarted());
  EXPECT_FALSE(runner->activeStep());
  EXPECT_EQ(runState->activeCue(), nullptr);
}

TEST_F(CuelistRunnerTest, TheCrossfadeTakesTheCurvesOfTheCueBeingLeftMirroredForItsFadeOut) {
  outputController(*b).fadeTime = 2;  // the fadeTime modifier at B's mixer source
  runState->go(t0);
  runUntil(6);
  const auto& log = environment.cueLog().switches;
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(switches(3), "on C @6 /4, off B @6 /4");
  EXPECT_EQ(log[3].items, b->fadeConfiguration()->items());
  EXPECT_EQ(log[4].items, FadeConfiguration::mirroredItems(b->fadeConfiguration()->items()));
  EXPECT_EQ(log[0].items.at(0).curve, FadeConfiguration::risingLine());  // instant: straight lines
  EXPECT_EQ(log[1].items.at(0).curve, FadeConfiguration::risingLine());  // A's default curves
  EXPECT_EQ(log[2].items.at(0).curve, FadeConfiguration::fallingLine());
}

TEST_F(CuelistRunnerTest, GoingBackTakesTheTimingOfTheCueFirstInListOrder) {
  runState->go(t0);
  runUntil(4);  // B holds
  runner->goBackward(std::nullopt, t0 + 4);
  // A's fade, and A's fades are not cancelled: it is the cue just left.
  EXPECT_EQ(switches(3), "on A @4 /1!, off B @4 /1!");
  EXPECT_TRUE(runState->isGoingBackward());
  runner->goForward(0.25, t0 + 4.5);
  EXPECT_EQ(switches(5), "on B @4.5 /0.25!, off A @4.5 /0.25!");
  // Activating the active cue does nothing at all.
  runState->goToCue(b, ZQCuelistFadeBehavior::cueFade, t0 + 5);
  EXPECT_EQ(switchCount(), 7u);
}

TEST_F(CuelistRunnerTest, NavigationWrapsOnlyWhenTheListLoops) {
  // Backward with nothing active: the last activatable cue.
  runner->goBackward(std::nullopt, t0);
  EXPECT_EQ(runState->activeCue(), c);
  runner->goForward(std::nullopt, t0 + 1);
  EXPECT_EQ(runState->activeCue(), nullptr);
  widget->setLoops(true);
  runner->goBackward(std::nullopt, t0 + 2);
  runner->goForward(std::nullopt, t0 + 3);
  EXPECT_EQ(runState->activeCue(), a);
  runner->goBackward(std::nullopt, t0 + 4);
  EXPECT_EQ(runState->activeCue(), c);
  // Unticked cues are skipped.
  widget->setLoops(false);
  b->node()->setTicked(false);
  runState->goToCue(a, ZQCuelistFadeBehavior::instant, t0 + 5);
  runner->goForward(std::nullopt, t0 + 6);
  EXPECT_EQ(runState->activeCue(), c);
  // The last node unticked: the ticked cue before it is the last step.
  c->node()->setTicked(false);
  EXPECT_EQ(runner->lastStep()->cue, a);
}

TEST_F(CuelistRunnerTest, TheSliderCrossesByHandAndCanGoBack) {
  runState->go(t0);
  runUntil(1);  // A holds
  auto& progress = environment.cueLog().manualProgress;
  runner->setXfadeSliderValue(0.25, false);
  EXPECT_EQ(runner->phase(), ZQCuelistPhase::manualFading);
  EXPECT_EQ(runState->activeCue(), b);
  EXPECT_EQ(switches(1), "on B @1 /0, off A @1 /0");
  runner->setXfadeSliderValue(0.6, false);
  EXPECT_EQ(progress,
            (std::vector<std::pair<std::string, double>>{{"A", 0.25}, {"B", 0.25}, {"A", 0.6}, {"B", 0.6}}));
  runUntil(30);  // no timer runs during a crossfade by hand
  EXPECT_EQ(runState->activeCue(), b);
  runner->setXfadeSliderValue(1, false);
  EXPECT_EQ(runner->phase(), ZQCuelistPhase::holding);
  EXPECT_EQ(progress.back(), (std::pair<std::string, double>{"B", 1}));
  EXPECT_EQ(runState->xfadeSliderValue(), 1);
  EXPECT_EQ(runner->nextFireTime(), t0 + 30 + 3);  // B's hold

  // From 1 down, and back to 1: the cue being left returns at once.
  runner->setXfadeSliderValue(0.5, false);
  EXPECT_EQ(runState->activeCue(), c);
  runner->setXfadeSliderValue(1, false);
  EXPECT_EQ(runState->activeCue(), b);
  EXPECT_EQ(switches(3), "on C @30 /0, off B @30 /0, on B @30 /0!, off C @30 /0!");
  // A jump from one end to the other starts nothing.
  runner->setXfadeSliderValue(0, false);
  EXPECT_EQ(runState->activeCue(), b);
}

TEST_F(CuelistRunnerTest, TheSliderMovedDuringAnAutomaticFadeOnlyStoresItsValue) {
  int notifications = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      std::string(kCuelistRunStateXfadeSliderValueDidChangeNotification), runState.get(),
      [&](const platform::Notification&) { ++notifications; });
  runState->go(t0);
  runUntil(2.5);  // A to B under way
  runner->setXfadeSliderValue(0.4, false);
  EXPECT_EQ(runner->phase(), ZQCuelistPhase::fading);
  EXPECT_EQ(runState->xfadeSliderValue(), 0.4);
  EXPECT_EQ(notifications, 1);
  // Left between the ends, it starts nothing until brought back.
  runUntil(4);
  runner->setXfadeSliderValue(0.5, false);
  EXPECT_EQ(runner->phase(), ZQCuelistPhase::holding);
}

TEST_F(CuelistRunnerTest, PausingKeepsTheRestOfTheHoldAndFreezingStopsTheClock) {
  a->setHoldDuration(10);
  runState->go(t0);
  runUntil(4);
  runner->setPaused(true, t0 + 4);
  runUntil(34);
  EXPECT_EQ(runState->activeCue(), a);
  runner->setPaused(false, t0 + 34);
  EXPECT_EQ(controller->clockPauses,
            (std::vector<std::pair<bool, double>>{{true, t0 + 4}, {false, t0 + 34}}));
  runUntil(41);
  EXPECT_EQ(switches(1), "on B @40 /1, off A @40 /1");

  // Frozen with the output: nothing moves, and Start does nothing.
  runner->setFrozen(true, t0 + 41);
  EXPECT_FALSE(runner->isRunning());
  EXPECT_TRUE(runState->isFrozen());
  runUntil(100);
  EXPECT_EQ(switchCount(), 3u);
  runner->stop(true, t0 + 100);
  runState->go(t0 + 100);
  EXPECT_FALSE(runner->isStarted());
  runner->setFrozen(false, t0 + 100);
  runState->go(t0 + 100);
  EXPECT_TRUE(runner->isStarted());
}

TEST_F(CuelistRunnerTest, ANewControllersRunnerContinuesACrossfadeUnderWay) {
  runState->go(t0);
  runUntil(6.5);  // B to C under way, 2 s from t0 + 6
  auto replacement = std::make_shared<RecordingCuelistController>(std::make_shared<ControllerLog>(), widget,
                                                                  OutputDesignation::output);
  replacement->makeRunner(scheduler());
  int notifications = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      std::string(kCuelistRunStateActiveCueDidChangeNotification), replacement->runState().get(),
      [&](const platform::Notification&) { ++notifications; });
  replacement->runner()->takeOverState(*runner);
  runner->stop(false, t0 + 6.5);
  EXPECT_EQ(notifications, 0);
  auto& next = *replacement->runner();
  EXPECT_EQ(next.activeStep()->cue, c);
  EXPECT_EQ(next.phase(), ZQCuelistPhase::fading);
  EXPECT_TRUE(next.isStarted());
  EXPECT_EQ(next.nextFireTime(), t0 + 8);  // the fade ends when it would have
  runUntil(9);
  EXPECT_EQ(next.phase(), ZQCuelistPhase::holding);
  EXPECT_TRUE(next.isWaitingForGo());
}

TEST_F(CuelistRunnerTest, TheRunStateAnnouncesItsChangesUnlessTold) {
  std::vector<std::pair<std::string, bool>> seen;
  std::vector<platform::NotificationObserver> observers;
  for (auto name :
       {kCuelistRunStatePausedStateDidChangeNotification, kCuelistRunStateActiveCueDidChangeNotification})
    observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        std::string(name), runState.get(), [&seen](const platform::Notification& notification) {
          seen.emplace_back(notification.name, notification.userInfo.contains("ZQPreviousCue"));
        }));
  runState->setIsPaused(false);
  runState->setActiveCue(a);
  runState->setActiveCue(nullptr);
  runState->setDisablesNotifications(true);
  runState->setIsPaused(true);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, bool>>{{"ZQCuelistRunStatePausedStateDidChange", false},
                                                             {"ZQCuelistRunStateActiveCueDidChange", false},
                                                             {"ZQCuelistRunStateActiveCueDidChange", true}}));
}

TEST_F(CuelistRunnerTest, JumpingToACuePreviewsItsTransition) {
  runState->jumpToCue(b);
  EXPECT_EQ(switches(), "on B @0 /0, on C @0 /2, off B @0 /2");
  EXPECT_FALSE(runner->isStarted());
  // The last cue goes off through its own controller.
  c->setFadeOutDuration(3);
  runState->jumpToCue(c);
  EXPECT_EQ(switches(3), "off C @0 /3!");
  EXPECT_EQ(runner->fadeBehavior(), ZQCuelistFadeBehavior::automatic);
}

TEST_F(CuelistRunnerTest, ProgressFollowsTheCueWhoseHoldOrFadeRuns) {
  runState->go(t0);
  EXPECT_TRUE(runner->progressCalculator().isRefreshing());
  runUntil(1);
  // A holds: 1 s of its 2 s hold plus 1 s fade.
  EXPECT_NEAR(store().objects[a->uuid()].progress, 1.0 / 3, 0.02);
  runUntil(2.5);
  // The crossfade to B belongs to A: its hold is over, half its fade ran.
  EXPECT_NEAR(store().objects[a->uuid()].progress, 2.5 / 3, 0.02);
  EXPECT_NEAR(store().objects[a->uuid()].fade, 0.5, 0.04);
  runUntil(3.5);
  EXPECT_EQ(store().objects[a->uuid()].progress, 0);
  EXPECT_EQ(store().objects[a->uuid()].hold, 2);
  EXPECT_EQ(store().objects[a->uuid()].fade, 1);
  EXPECT_NEAR(store().objects[b->uuid()].hold, 0.5, 0.04);
  // C waits for Go: progress 0, elapsed hold -1; the last cue of a list
  // that does not loop has no fade after it.
  runUntil(9);
  EXPECT_EQ(store().objects[c->uuid()].progress, 0);
  EXPECT_EQ(store().objects[c->uuid()].hold, -1);
  c->setHoldDuration(2);
  runner->fadeDidEnd(t0 + 9);
  runUntil(10);
  EXPECT_NEAR(store().objects[c->uuid()].progress, 0.5, 0.02);
  runUntil(10.9);
  EXPECT_NEAR(store().objects[c->uuid()].progress, 0.95, 0.02);
  // Stopping clears the store.
  const int resets = store().resets;
  runner->stop(true, t0 + 11);
  EXPECT_EQ(store().resets, resets + 1);
  EXPECT_FALSE(runner->progressCalculator().isRefreshing());
}

TEST_F(CuelistRunnerTest, AnActiveCueThatLeavesTheCuelistStopsTheRun) {
  runState->go(t0);
  runUntil(1);
  auto other = PlaybackCuelistWidget::make(project.document);
  a->node()->removeFromParent();
  EXPECT_FALSE(runner->isStarted());
  EXPECT_FALSE(runner->activeStep());
}

}  // namespace
