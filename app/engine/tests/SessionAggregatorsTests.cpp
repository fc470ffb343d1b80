// The aggregators follow the output session: every reset rebuilds them for
// the new specs, and an edit through them reaches the DMX frames.

#include "FPAggregators/ColorAggregator.h"
#include "FPAggregators/IntensityAggregator.h"
#include "FPAggregators/OverridesNotifier.h"
#include "app/engine/SessionAggregators.h"
#include "app/engine/tests/support/OutputTestSupport.h"
#include "app/playback/PresetChangeTracking.h"
#include "app/playback/PresetVariants.h"

#include <gtest/gtest.h>
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/PresetInterfaces.h"

namespace tarnovel {
namespace session_aggregators_tests {

// The engine's rig with a project whose detached presets are the real
// variants, so that the overrides preset plays and reports its changes.
struct AggregatorOutputRig : test::OutputRig {
  AggregatorOutputRig() {
    OverridesNotifier::shared()->setScheduler(scheduler);
    document = Document::makeNewProject();
  }
  ~AggregatorOutputRig() {
    FPAggregator::setFixtureSelectionKeeper(nullptr);
    FixtureRefsKeeper::shared().setPublisher({});
    FixtureRefsKeeper::shared().setSelectedFixtureRefs({});
    OutputSession::tearDown();
    scheduler.runUntilIdle();
    OverridesNotifier::shared()->setScheduler(platform::Scheduler::real());
  }
  ScopedService<PresetFactory> presets{std::make_shared<PresetVariantsFactory>()};
  // The presets' change tracking runs on the rig's clock, not the real one.
  ScopedPresetsScheduler presetsScheduler{scheduler};
  platform::UUID fixtureID(std::size_t index) const {
    return *session()->allFixtureSpecs().at(index)->fixtureID();
  }
  std::shared_ptr<HeadlessFixtureSelection> selection;
};

// Two PARs under a dim white look, the overrides preset playing above it and
// the second PAR selected. The engine has no preset controllers yet: the
// overrides preset plays as the rig plays its looks, and its content changes
// reach its source as its controller will hand them on, after each delivery
// of the notifier. Gives the forwarding observer to remove at the end.
auto playOverridesWithTheSecondPARSelected(AggregatorOutputRig& rig) {
  rig.selection = installDocumentFixtureSelection(rig.document);
  rig.patch({{1, 40, 2}});
  rig.raiseSystemMaster();
  rig.playLook(0.2, ComponentColor::rgb(1, 1, 1));
  auto overrides = std::make_shared<PresetMixerSource>(
      rig.document->detachedPresets()->overridesPresetForOutput(), MixerSourcePriority{60, 0});
  auto parent = rig.root()->documentMixerSource();
  rig.engine->mixingQueue()->async([overrides, parent, time = rig.now()] {
    if (auto session = OutputSession::current()) overrides->prepareForSession(*session);
    parent->addSubsource(overrides);
    overrides->setActive(true, {}, time);
  });
  auto forwarding = OverridesNotifier::shared()->addObserver([&rig,
                                                              overrides](const OverridesNotifier::Change&) {
    rig.engine->mixingQueue()->async([overrides] { overrides->presetDidChange(PresetChange::everything()); });
  });
  rig.selection->selectFixtures({rig.fixtureID(1)});
  rig.advanceBy(2);
  return forwarding;
}

TEST(SessionAggregators, EveryResetRebuildsTheAggregatorsForTheNewSpecs) {
  AggregatorOutputRig rig;
  auto selection = installDocumentFixtureSelection(rig.document);
  rig.patch({{1, 40, 1}});
  auto first = FPAggregator::findAggregator(Feature::intensity);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->sessionID(), rig.session()->sessionID());
  selection->selectFixtures({rig.fixtureID(0)});
  EXPECT_TRUE(first->supportsFeature());

  rig.patch({{1, 40, 2}});
  auto second = FPAggregator::findAggregator(Feature::intensity);
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->sessionID(), rig.session()->sessionID());
  // The selection was published again with the new session's spec.
  ASSERT_EQ(FixtureRefsKeeper::shared().selectedFixtureRefs().size(), 1u);
  EXPECT_EQ(FixtureRefsKeeper::shared().selectedFixtureRefs()[0].spec, rig.session()->allFixtureSpecs()[0]);
  EXPECT_TRUE(second->supportsFeature());

  OutputSession::tearDown();
  EXPECT_TRUE(FPAggregator::allAggregators().empty());
}

TEST(SessionAggregators, AnIntensityApplyReachesTheDMXBytesAtTheNextTick) {
  AggregatorOutputRig rig;
  auto forwarding = playOverridesWithTheSecondPARSelected(rig);
  ASSERT_EQ(FixtureRefsKeeper::shared().selectedFixtureRefs().size(), 1u);
  const auto before = rig.sink->lastFrame(1);
  ASSERT_TRUE(before);
  ASSERT_EQ(test::parBytes(*before, test::kPARFootprint).dimmer, 51) << "the look alone";

  auto intensity =
      std::dynamic_pointer_cast<IntensityAggregator>(FPAggregator::findAggregator(Feature::intensity));
  ASSERT_TRUE(intensity);
  intensity->applyIntensity(0.6);
  rig.advanceBy(0.05);  // the next mix and the frame it sends: two 40 Hz periods
  const auto after = rig.sink->lastFrame(1);
  ASSERT_TRUE(after);
  EXPECT_EQ(test::parBytes(*after, test::kPARFootprint).dimmer, 153) << "the selected PAR";
  EXPECT_EQ(test::parBytes(*after, 0).dimmer, test::parBytes(*before, 0).dimmer) << "the other PAR";
  EXPECT_EQ(intensity->intensity(), 0.6) << "the summary followed within the same turn";
  OverridesNotifier::shared()->removeObserver(forwarding);
}

TEST(SessionAggregators, AColourApplyReachesTheDMXBytesAndUndoRestoresThem) {
  AggregatorOutputRig rig;
  auto forwarding = playOverridesWithTheSecondPARSelected(rig);
  const auto before = test::parBytes(*rig.sink->lastFrame(1), test::kPARFootprint);
  ASSERT_EQ(before, (test::PARBytes{51, 255, 255, 255})) << "the look alone";

  auto color = std::dynamic_pointer_cast<ColorAggregator>(FPAggregator::findAggregator(Feature::color));
  ASSERT_TRUE(color);
  platform::UndoManager* undo = rig.document->undoManager();
  undo->beginUndoGrouping();
  color->applyColor(Color::rgb(1, 0, 0));
  undo->endUndoGrouping();
  rig.advanceBy(0.05);
  EXPECT_EQ(test::parBytes(*rig.sink->lastFrame(1), test::kPARFootprint), (test::PARBytes{51, 255, 0, 0}));
  EXPECT_EQ(test::parBytes(*rig.sink->lastFrame(1), 0), (test::PARBytes{51, 255, 255, 255}))
      << "the other PAR";

  undo->undo();
  rig.advanceBy(0.05);
  EXPECT_EQ(test::parBytes(*rig.sink->lastFrame(1), test::kPARFootprint), before) << "undone";
  OverridesNotifier::shared()->removeObserver(forwarding);
}

}  // namespace session_aggregators_tests
}  // namespace tarnovel
