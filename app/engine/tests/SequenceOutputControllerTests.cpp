// Sequences played through their controllers in a running engine: steps
// and crossfades by the clock and by the beat, the speed meta modifier,
// re-timing, the end of a run, progress and blind-mode copies.

#include "app/engine/SequenceOutputController.h"
#include "app/engine/tests/support/PlaybackControllersTestSupport.h"

#include "app/document/FixturesStore.h"
#include "app/engine/MetaModifiersApplication.h"
#include "app/engine/MixerSourceLocalModifiers.h"
#include "app/playback/BeatIntake.h"
#include "app/playback/PanTiltCalculator.h"
#include "app/playback/SequenceRunner.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace sequence_output_controller_tests {

using test::PARBytes;

const PARBytes kRed{255, 255, 0, 0}, kGreen{255, 0, 255, 0}, kBlue{255, 0, 0, 255};

struct SequenceRig : test::PlaybackRig {
  std::shared_ptr<Sequence> sequence = Sequence::make();

  // Red, green, blue; each step holds 1 s and fades 0.5 s into the next.
  explicit SequenceRig(std::size_t steps = 3) {
    sequence->setName("rgb");
    sequence->setHoldDuration(1);
    sequence->setFadeDuration(0.5);
    rig.document->presetList()->rootPresetGroup()->insertChildNode(sequence, 0);
    const ComponentColor colors[] = {ComponentColor::rgb(1, 0, 0), ComponentColor::rgb(0, 1, 0),
                                     ComponentColor::rgb(0, 0, 1)};
    for (std::size_t i = 0; i < steps; ++i) addPreset(std::to_string(i), 1.0, colors[i % 3], sequence);
  }
  std::shared_ptr<SequenceController> controller() const {
    return controllerOf<SequenceController>(*sequence);
  }
  void start() {
    controller()->setActiveWithFade(true, std::nullopt, 0.0, nullptr, false, nullptr);
    rig.scheduler.runUntilIdle();
  }
  // The bytes `seconds` after now.
  PARBytes bytesAfter(double seconds) {
    rig.advanceBy(seconds);
    return bytes();
  }
};

TEST(SequenceController, StepsHoldAndCrossfadeByTheClock) {
  SequenceRig r;
  ASSERT_TRUE(r.controller());
  EXPECT_EQ(r.controller()->description(), "<ZQSequenceController: \"Sequence: rgb\" [output]>");
  r.start();
  EXPECT_EQ(r.controller()->subcontrollers().size(), 3u);
  EXPECT_EQ(r.controller()->compositeMixerSource()->subsources().size(), 3u);

  EXPECT_EQ(r.bytesAfter(0.5), kRed);
  auto crossing = r.bytesAfter(0.75);  // 1.25 s: half way from red to green
  EXPECT_NEAR(crossing.red, 128, 16);
  EXPECT_NEAR(crossing.green, 128, 16);
  EXPECT_EQ(r.bytesAfter(0.75), kGreen);  // 2.0 s
  EXPECT_EQ(r.bytesAfter(1.5), kBlue);    // 3.5 s
  EXPECT_EQ(r.bytesAfter(1.5), kRed) << "an endless sequence wraps to its first step";
}

TEST(SequenceController, TheSpeedMetaModifierBecomesTheLocalSpeedAndRetimesTheRun) {
  SequenceRig r;
  auto* local = r.controller()->compositeMixerSource()->localModifiers();
  ASSERT_NE(local, nullptr);
  r.start();
  r.sequence->metaModifiers()->setValue(2.0, MetaModifier::speed);
  r.rig.scheduler.runUntilIdle();
  EXPECT_EQ(local->value(Modifier::sequenceSpeed), 2.0);
  // Twice as fast: red holds 0.5 s and fades 0.25 s into green.
  EXPECT_EQ(r.bytesAfter(0.4), kRed);
  EXPECT_EQ(r.bytesAfter(0.5), kGreen);

  // A will-change event or another meta modifier leaves the speed alone;
  // the neutral value removes it.
  r.sequence->metaModifiers()->setValue(0.5, MetaModifier::fadeTime);
  r.rig.scheduler.runUntilIdle();
  EXPECT_EQ(local->value(Modifier::sequenceSpeed), 2.0);
  r.sequence->metaModifiers()->setValue(1.0, MetaModifier::speed);
  r.rig.scheduler.runUntilIdle();
  EXPECT_EQ(local->value(Modifier::sequenceSpeed), std::nullopt);
}

TEST(SequenceController, ApplyingMetaModifiersWithAnEmptySetDoesNothing) {
  auto metaModifiers = OutputableMetaModifiers::make();
  metaModifiers->setValue(3.0, MetaModifier::speed);
  MixerSourceLocalModifiers local;
  int events = 0;
  local.addObserver([&](const ModifierChangeEvent&) { ++events; });
  applyMetaModifiers(*metaModifiers, std::set<MetaModifier>{}, std::nullopt, local);
  applyMetaModifiers(*metaModifiers, std::nullopt, std::set<Modifier>{}, local);
  EXPECT_EQ(events, 0);
  EXPECT_FALSE(local.hasValues());
  applyMetaModifiers(*metaModifiers, std::nullopt, std::nullopt, local);
  EXPECT_EQ(local.value(Modifier::sequenceSpeed), 3.0);
  EXPECT_GT(events, 0);
}

// The times (from now) at which the colour changed, sampled every 10 ms.
std::vector<double> colourChanges(SequenceRig& r, double seconds) {
  std::vector<double> changes;
  auto last = r.bytes();
  for (double t = 0.01; t <= seconds + 1e-9; t += 0.01) {
    auto now = r.bytesAfter(0.01);
    if (now != last) changes.push_back(t);
    last = now;
  }
  return changes;
}

TEST(SequenceController, BeatControlledStepsFollowTheTempo) {
  SequenceRig r;
  r.environment->clock->intake().setTempo(120);  // half a second a beat
  r.sequence->setIsBeatControlled(true);
  r.sequence->setBeatMultiplier(24);  // one beat a step
  r.sequence->setBeatQuantum(0);
  r.sequence->setFadeDuration(0);
  r.start();
  // The first step comes on at once and ends on the grid; then one step a
  // beat.
  auto changes = colourChanges(r, 2.0);
  ASSERT_EQ(changes.size(), 5u) << ::testing::PrintToString(changes);
  for (std::size_t i = 2; i < changes.size(); ++i) EXPECT_NEAR(changes[i] - changes[i - 1], 0.5, 0.03);

  // A new multiplier re-times the running sequence at once: once on the
  // two-beat grid, two beats a step.
  r.sequence->setBeatMultiplier(48);
  changes = colourChanges(r, 3.5);
  ASSERT_EQ(changes.size(), 4u) << ::testing::PrintToString(changes);
  EXPECT_NEAR(changes[3] - changes[2], 1.0, 0.03);
  EXPECT_NEAR(changes[2] - changes[1], 1.0, 0.03);
}

TEST(SequenceController, AStepsHoldTimeIsReadWhenTheSequenceStarts) {
  SequenceRig r;
  auto first = std::dynamic_pointer_cast<Preset>(r.sequence->childNodes()[0]);
  first->setHoldDuration(3);
  r.start();
  EXPECT_EQ(r.bytesAfter(2.5), kRed);
  EXPECT_EQ(r.bytesAfter(1.5), kGreen);
}

TEST(SequenceController, ARunEndsByHoldingTheLastStepOrBySwitchingOff) {
  for (bool freezes : {false, true}) {
    SCOPED_TRACE(freezes ? "freezes at end" : "switches off");
    SequenceRig r(2);
    r.sequence->setRepeatCount(1);
    r.sequence->setFreezesAtEnd(freezes);
    r.start();
    r.rig.advanceBy(5);
    EXPECT_EQ(r.controller()->isActive(), freezes);
    EXPECT_EQ(r.bytes(), freezes ? kGreen : (PARBytes{255, 255, 255, 255}))
        << "the last step stays, or the fallback values return";
  }
}

TEST(SequenceController, OnlyANewStartRebuildsTheStepsAndStartsTheRunAfresh) {
  SequenceRig r;
  r.start();
  auto steps = r.controller()->subcontrollers();
  auto runner = r.controller()->runner();
  r.rig.advanceBy(2.0);  // on green
  r.start();
  EXPECT_EQ(r.controller()->subcontrollers(), steps) << "switching on what is on rebuilds nothing";
  EXPECT_EQ(r.bytesAfter(0.1), kGreen);

  r.controller()->setActiveWithFade(false, std::nullopt, 0.0, nullptr, false, nullptr);
  r.rig.scheduler.runUntilIdle();
  EXPECT_EQ(r.controller()->subcontrollers(), steps) << "switching off keeps the steps";
  r.start();
  EXPECT_NE(r.controller()->subcontrollers(), steps);
  EXPECT_EQ(r.controller()->runner(), runner) << "the runner is kept";
  EXPECT_FALSE(steps[0]->outputable()) << "the former steps let go of their presets";
  EXPECT_EQ(r.bytesAfter(0.5), kRed) << "the run starts from its first step";
}

// A cue's controller as far as its sequences see it: a composite that hears
// of their end.
class ListeningParent final : public AbstractOutputController, public SequenceFinishListener {
 public:
  ListeningParent(std::shared_ptr<OutputEngine> engine, const std::shared_ptr<Outputable>& outputable)
      : AbstractOutputController(
            std::move(engine), outputable, OutputDesignation::output,
            CompositeMixerSource::make(false, MixingMode::weightedAverage, true, {50, 0})) {}
  void sequenceDidFinish(double time) override { finishedAt.push_back(time); }
  std::vector<double> finishedAt;

  // Switched on below the document's controller.
  static std::shared_ptr<ListeningParent> below(DocumentOutputController& root,
                                                const std::shared_ptr<Sequence>& sequence) {
    auto parent = std::make_shared<ListeningParent>(root.engine(), sequence);
    parent->setParentController(std::static_pointer_cast<DocumentOutputController>(root.shared_from_this()));
    parent->attachMixerSourceToParent();
    parent->setActive(true, std::nullopt, std::nullopt);
    return parent;
  }
  // A private controller of the sequence below this one, as a cue makes them.
  std::shared_ptr<SequenceController> adopt(const std::shared_ptr<Sequence>& sequence) {
    auto own = SequenceController::make(engine(), sequence, OutputDesignation::output);
    own->setParentController(std::static_pointer_cast<ListeningParent>(shared_from_this()));
    own->attachMixerSourceToParent();
    return own;
  }

 protected:
  std::string runtimeName() const override { return "ListeningParent"; }
  std::shared_ptr<AbstractOutputController> makeSameKind(OutputDesignation) const override { return nullptr; }
};

TEST(SequenceController, ASequenceInsideAnotherControllerTellsItOfTheEndAndReportsNoProgress) {
  SequenceRig r(2);
  r.sequence->setRepeatCount(1);
  auto parent = ListeningParent::below(*r.rig.root(), r.sequence);
  auto own = parent->adopt(r.sequence);
  EXPECT_FALSE(own->tracksProgress());

  double start = r.rig.now();
  own->setActiveWithFade(true, start, 0.0, nullptr, false, nullptr);
  r.rig.advanceBy(1.0);
  EXPECT_EQ(r.bytes(), kRed);
  EXPECT_FALSE(own->progressCalculator());
  r.rig.advanceBy(3.0);
  EXPECT_FALSE(own->isActive());
  ASSERT_EQ(parent->finishedAt.size(), 1u);
  EXPECT_NEAR(parent->finishedAt[0], start + 2.5, 0.05)
      << "after the first step's hold and fade and the last hold";
}

TEST(SequenceController, ADroppedPlayingControllerSwitchesItsStepsOff) {
  SequenceRig r;
  auto parent = ListeningParent::below(*r.rig.root(), r.sequence);
  auto own = parent->adopt(r.sequence);
  own->setActiveWithFade(true, std::nullopt, 0.0, nullptr, false, nullptr);
  auto steps = own->subcontrollers();
  own.reset();  // the queued work holds it for a moment
  r.rig.advanceBy(0.5);
  for (const auto& step : steps) {
    EXPECT_FALSE(step->isActive());
    EXPECT_FALSE(step->outputable());
  }
  EXPECT_EQ(r.bytes(), (PARBytes{255, 255, 255, 255})) << "the fallback values are back";
}

TEST(SequenceController, WithoutAPlaybackEnvironmentASequencePlaysAndReportsNoProgress) {
  test::OutputRig rig;
  ScopedPresetsScheduler presets(rig.scheduler);
  rig.patch({{1, 40, 1}});
  rig.raiseSystemMaster();
  auto sequence = Sequence::make();
  sequence->setHoldDuration(1);
  sequence->setFadeDuration(0);
  rig.document->presetList()->rootPresetGroup()->insertChildNode(sequence, 0);
  for (auto color : {ComponentColor::rgb(1, 0, 0), ComponentColor::rgb(0, 1, 0)}) {
    auto step = Preset::make();
    sequence->insertChildNode(step, sequence->childNodes().size());
    step->setContentStore(*rig.makeLook(1.0, color), nullptr);
  }
  auto controller = std::dynamic_pointer_cast<SequenceController>(sequence->controllerForOutput());
  ASSERT_TRUE(controller);
  EXPECT_FALSE(controller->progress());
  controller->activate(std::nullopt, std::nullopt, nullptr);  // no preset list: it switches itself
  rig.advanceBy(0.5);
  EXPECT_EQ(test::parBytes(*rig.sink->lastFrame(1), 0), kRed);
  rig.advanceBy(1.0);
  EXPECT_EQ(test::parBytes(*rig.sink->lastFrame(1), 0), kGreen);
  EXPECT_FALSE(controller->progressCalculator());
}

TEST(SequenceController, ASequenceWithoutStepsCannotBeSwitchedOn) {
  SequenceRig r(0);
  r.controller()->activate(std::nullopt, std::nullopt, nullptr);
  EXPECT_EQ(r.list->seen, (std::vector<std::string>{"on rgb"})) << "the preview controller asks the list";
  r.start();
  EXPECT_FALSE(r.controller()->isActive());
  EXPECT_FALSE(r.controller()->runner());
}

TEST(SequenceController, ProgressReachesTheStoreWhileTheSequenceRuns) {
  SequenceRig r;
  EXPECT_TRUE(r.controller()->tracksProgress());
  r.start();
  r.rig.advanceBy(0.5);
  auto& frames = *r.environment->frames;
  ASSERT_FALSE(frames.clients.empty()) << "a running sequence asks for frames";
  r.environment->queue->async([&] { frames.frame(WallClockTime(r.rig.now())); });
  r.rig.scheduler.runUntilIdle();
  auto store = std::dynamic_pointer_cast<test::FakeProgressStore>(r.controller()->progress());
  ASSERT_TRUE(store);
  EXPECT_GT(store->overallProgress, 0.0);
  EXPECT_LT(store->overallProgress, 1.0);

  r.controller()->setActiveWithFade(false, std::nullopt, 0.0, nullptr, false, nullptr);
  r.rig.scheduler.runUntilIdle();
  EXPECT_TRUE(frames.clients.empty()) << "a stopped sequence asks for none";
}

TEST(SequenceController, SmoothingHandsThePanTiltCalculatorToTheMixOnlyWhenAsked) {
  for (bool smoothes : {false, true}) {
    SequenceRig r;
    r.sequence->setSmoothesFixtureMovements(smoothes);
    r.start();
    r.rig.advanceBy(0.1);
    auto& mixer = r.controller()->compositeMixerSource()->mixer();
    EXPECT_EQ(mixer.panTiltCalculator() == r.controller()->panTiltCalculator(), smoothes);
    EXPECT_EQ(r.controller()->panTiltCalculator()->progressTracker().isActive, smoothes);
  }
}

TEST(SequenceController, TheBlindCopyTakesOverTheRunInsteadOfStartingAnew) {
  SequenceRig r;
  r.start();
  r.rig.advanceBy(2.0);  // on green
  OutputSession::enterBlindMode();
  r.rig.raiseSystemMaster();
  r.rig.scheduler.runUntilIdle();
  auto preview = std::dynamic_pointer_cast<SequenceController>(r.sequence->controllerForPreview());
  ASSERT_TRUE(preview);
  ASSERT_NE(preview, r.controller());
  EXPECT_TRUE(preview->isActive());
  ASSERT_TRUE(preview->runner() && preview->runner()->stepsEnumerator());
  const auto& current = preview->runner()->stepsEnumerator()->currentStep();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->index, 1) << "the copy goes on from the output's step";
  EXPECT_EQ(r.bytes(), kGreen);
  OutputSession::leaveBlindMode();
}

TEST(SequenceController, FrozenOutputHoldsTheStepAndTheProgressUntilItThaws) {
  SequenceRig r;
  OutputSession::freezeOutput();
  r.start();
  r.rig.advanceBy(0.1);
  ASSERT_TRUE(r.controller()->runner());
  EXPECT_TRUE(r.controller()->runner()->isFrozen()) << "a start while frozen stays frozen";
  OutputSession::unfreezeOutput();
  r.rig.advanceBy(0.5);
  EXPECT_EQ(r.bytes(), kRed);

  OutputSession::freezeOutput();
  r.rig.advanceBy(2.0);
  EXPECT_TRUE(r.environment->frames->clients.empty()) << "no progress frames while frozen";
  OutputSession::unfreezeOutput();
  // Red has held for about half a second of its second: the two frozen
  // seconds do not count.
  EXPECT_EQ(r.bytesAfter(0.3), kRed);
  EXPECT_FALSE(r.environment->frames->clients.empty());
  EXPECT_EQ(r.bytesAfter(0.9), kGreen);
}

// A moving head beside the PAR, and two steps that point it elsewhere.
struct MovingHeadRig : SequenceRig {
  MovingHeadRig() : SequenceRig(0) {
    auto patch = rig.patchFor({{1, 40, 1}}, 0);
    std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors.push_back(
        test::newDMXFixture(BuiltInFixtureProfiles::kMovingHead, "Head", 10));
    FixtureAncestryTable ancestry;
    EXPECT_TRUE(test::applyPatch(*rig.document, patch, ancestry));
    rig.raiseSystemMaster();
    rig.advanceBy(0.5);
    platform::UUID head;
    for (const auto& fixture : rig.document->fixtures()->allFixtures())
      if (fixture->shortName() == "Head") head = fixture->uuid();
    sequence->setHoldDuration(2);
    sequence->setFadeDuration(0);
    for (auto [pan, tilt] : {std::pair{-60.0, 10.0}, std::pair{60.0, 80.0}}) {
      auto look = test::FakeStepPreset::make("look", 0, 0);
      test::setPanTilt(*look, head, pan, tilt);
      look->store = PersistentFPStore::copy(look->store, false);
      auto step = Preset::make();
      sequence->insertChildNode(step, sequence->childNodes().size());
      step->setContentStore(*look, nullptr);
    }
    rig.scheduler.runUntilIdle();
  }
};

TEST(SequenceController, SmoothedStepsMoveTheHeadThroughTheHoldOthersJump) {
  for (bool smoothes : {false, true}) {
    SCOPED_TRACE(smoothes ? "smoothed" : "plain");
    MovingHeadRig r;
    r.sequence->setSmoothesFixtureMovements(smoothes);
    r.start();
    r.rig.advanceBy(0.5);
    auto early = *r.rig.sink->lastFrame(1);
    r.rig.advanceBy(0.5);
    auto later = *r.rig.sink->lastFrame(1);
    EXPECT_EQ(early != later, smoothes) << "a smoothed head moves while its step holds";
    r.rig.advanceBy(2.0);
    auto next = *r.rig.sink->lastFrame(1);
    EXPECT_NE(next, early) << "both reach the second step's position";
  }
}

}  // namespace sequence_output_controller_tests
}  // namespace tarnovel
