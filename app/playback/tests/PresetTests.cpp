#include "app/playback/tests/support/PresetTestSupport.h"

#include "FPAggregators/FixtureRefs.h"
#include "FPAggregators/OverridesNotifier.h"
#include "app/document/CurrentProject.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Fixture.h"
#include "app/document/PresetList.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetContentIcon.h"
#include "app/playback/PresetServices.h"
#include "app/playback/PresetVariants.h"
#include "app/playback/Sequence.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;

namespace preset_tests {

Curve curveThrough(double y) {
  return *Curve::initValidating({{0, 0}, {0.5, y}, {1, 1}},
                                {Curve::SegmentType::curved, Curve::SegmentType::straight});
}

void setIntensity(PersistentFPStore& store, const platform::UUID& fixture, double value) {
  auto container = store.container(fixture);
  ASSERT_TRUE(container) << "no container";
  container->node(FPCNodeSelector::fixture).setIntensityPayload({value});
  container->setDefined(true, Feature::intensity);
}

// Every change a tracker saw, in the order of delivery.
struct TrackerLog {
  void add(const ContentChange& change) {
    std::lock_guard guard(mutex);
    changes.push_back(change);
  }
  std::vector<ContentChange> take() {
    std::lock_guard guard(mutex);
    return std::exchange(changes, {});
  }
  std::mutex mutex;
  std::vector<ContentChange> changes;
};

class PresetTest : public ::testing::Test {
 protected:
  std::shared_ptr<Preset> presetInList(std::shared_ptr<Preset> preset = Preset::make()) {
    auto root = project.document->presetList()->rootPresetGroup();
    root->insertChildNode(preset, root->childNodes().size());
    return preset;
  }

  PresetTestEnvironment environment;
  TestProject project = makeProject({{Files::kDimmer, "A"}, {Files::kDimmer, "B"}, {Files::kRGBPAR, "Par"}});
};

TEST_F(PresetTest, ANewPresetStartsEmptyWithOneSharedController) {
  auto preset = Preset::make();
  EXPECT_EQ(preset->holdDuration(), -1);
  EXPECT_EQ(preset->fadeDuration(), -1);
  EXPECT_EQ(preset->length(), -1);
  EXPECT_TRUE(preset->fadeConfiguration()->isDefault());
  EXPECT_EQ(preset->fadeConfiguration()->items().front().curve, FadeConfiguration::risingLine());
  EXPECT_FALSE(preset->fpStore()->isMutable());
  EXPECT_TRUE(preset->fpStore()->allContainers().empty());
  ASSERT_NE(preset->controllerForOutput(), nullptr);
  EXPECT_EQ(preset->controllerForOutput(), preset->controllerForPreview());
  EXPECT_EQ(preset->iconImageName(), "PresetList/Preset");
  EXPECT_EQ(preset->iconImage(), PresetIcon::named("PresetList/Preset"));
  EXPECT_EQ(preset->mixerSourcePriority(), (MixerSourcePriority{50, 0}));
  EXPECT_EQ(preset->name(), "");
}

TEST_F(PresetTest, InBlindModeAPresetGetsAnOutputAndAPreviewController) {
  environment.documentEnvironment.session->blind = true;
  auto preset = Preset::make();
  ASSERT_NE(preset->controllerForOutput(), nullptr);
  ASSERT_NE(preset->controllerForPreview(), nullptr);
  EXPECT_NE(preset->controllerForOutput(), preset->controllerForPreview());
  EXPECT_EQ(preset->controllerForOutput()->designation(), OutputDesignation::output);
  EXPECT_EQ(preset->controllerForPreview()->designation(), OutputDesignation::preview);
}

TEST_F(PresetTest, AThrowawayPresetHasNoControllersAndObservesNothing) {
  auto preset = Preset::make({{std::string(kCopyOptionThrowawayObjects), true}});
  EXPECT_EQ(preset->controllerForOutput(), nullptr);
  EXPECT_EQ(preset->controllerForPreview(), nullptr);
  int curveChanges = 0;
  auto observation = preset->observe("fadeCurves", platform::ObservingOptions::none,
                                     [&](const platform::KeyValueChange&) { ++curveChanges; });
  // Its curves are not hooked: a change of them announces nothing.
  preset->fadeConfiguration()->setItems({FadeConfiguration::Item::make(curveThrough(0.3))});
  EXPECT_EQ(curveChanges, 0);
}

TEST_F(PresetTest, ANegativeFadeTimePutsTheDefaultCurvesBackInsideTheSettersAnnouncement) {
  auto preset = presetInList();
  preset->fadeConfiguration()->setItems({FadeConfiguration::Item::make(curveThrough(0.3))});
  std::vector<bool> seen;
  auto observation =
      preset->observe("fadeCurves", platform::ObservingOptions::prior,
                      [&](const platform::KeyValueChange& change) { seen.push_back(change.isPrior); });
  preset->setFadeDuration(0);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_EQ(preset->fadeConfiguration()->items().front().curve, curveThrough(0.3));
  seen.clear();
  userAction(*project.document, [&] { preset->setFadeDuration(-1); });
  // The curves' pair is nested in the setter's; observers get one pair
  // (nested announcements of one key fold into the outer one).
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.front());
  EXPECT_FALSE(seen.back());
  EXPECT_TRUE(preset->fadeConfiguration()->isDefault());
  // One step undoes the fade time and the curves.
  project.undo().undo();
  EXPECT_EQ(preset->fadeDuration(), 0);
  EXPECT_EQ(preset->fadeConfiguration()->items().front().curve, curveThrough(0.3));
}

TEST_F(PresetTest, EmptyValuesOfTheTimingKeysStoreTheirNeutralValues) {
  auto preset = Preset::make();
  preset->setHoldDuration(3);
  preset->setLength(4);
  preset->setFadeDuration(2);
  EXPECT_TRUE(preset->setValueForKey("holdDuration", platform::PropertyValue()));
  EXPECT_TRUE(preset->setValueForKey("fadeDuration", platform::PropertyValue()));
  EXPECT_TRUE(preset->setValueForKey("length", platform::PropertyValue()));
  EXPECT_EQ(preset->holdDuration(), 0);
  EXPECT_EQ(preset->fadeDuration(), 0);
  EXPECT_EQ(preset->length(), -1);
}

TEST_F(PresetTest, TimingEditsAreUndoableThroughTheList) {
  auto preset = presetInList();
  userAction(*project.document, [&] { preset->setHoldDuration(2.5); });
  EXPECT_EQ(project.undo().undoActionName(), platform::localizedString("TreeNode-UndoAction-holdDuration"));
  project.undo().undo();
  EXPECT_EQ(preset->holdDuration(), -1);
}

TEST_F(PresetTest, CopiesKeepActiveStatesAsTheOptionsSay) {
  auto preset = presetInList();
  preset->controllerForOutput()->setActive(true, 5, std::nullopt);
  auto throwaway = std::static_pointer_cast<Preset>(
      preset->copyWithOptions({{std::string(kCopyOptionKeepActiveFlags), true},
                               {std::string(kCopyOptionThrowawayObjects), true},
                               {std::string(kCopyOptionKeepUUIDs), true}}));
  EXPECT_TRUE(throwaway->isActive());
  EXPECT_EQ(throwaway->controllerForOutput(), nullptr);
  EXPECT_EQ(throwaway->uuid(), preset->uuid());
  auto live = std::static_pointer_cast<Preset>(
      preset->copyWithOptions({{std::string(kCopyOptionKeepActiveFlags), true}}));
  ASSERT_NE(live->controllerForOutput(), nullptr);
  EXPECT_TRUE(live->controllerForOutput()->isActive());
  EXPECT_NE(live->uuid(), preset->uuid());
  auto plain = std::static_pointer_cast<Preset>(preset->copyWithOptions({}));
  EXPECT_FALSE(plain->controllerForOutput()->isActive());
}

TEST_F(PresetTest, TheEffectiveTimingAndCurvesComeFromTheSequenceWhereItDecides) {
  auto sequence = Sequence::make();
  auto root = project.document->presetList()->rootPresetGroup();
  root->insertChildNode(sequence, 0);
  auto step = Preset::make();
  sequence->insertChildNode(step, 0);
  sequence->setHoldDuration(4);
  sequence->setFadeDuration(3);
  struct Row {
    double hold, fade;
    bool individual;
    double effectiveHold, effectiveFade;
    bool ownCurves;
  };
  const Row rows[] = {
      {2.5, 1, true, 2.5, 1, true}, {2.5, 1, false, 2.5, 3, false}, {-1, -1, true, 4, 3, false},
      {-1, -1, false, 4, 3, false}, {0, 0, true, 0, 0, true},       {NAN, 0, false, 4, 3, false},
  };
  for (const auto& row : rows) {
    sequence->setAllowsIndividualFadeTimes(row.individual);
    step->setHoldDuration(row.hold);
    step->setFadeDuration(row.fade);
    EXPECT_EQ(step->effectiveHoldDuration(), row.effectiveHold) << row.hold;
    EXPECT_EQ(step->effectiveFadeDuration(), row.effectiveFade) << row.fade;
    EXPECT_EQ(step->effectiveFadeConfiguration(),
              row.ownCurves ? step->fadeConfiguration() : sequence->fadeConfiguration())
        << row.fade << " " << row.individual;
  }
  auto loose = presetInList();
  loose->setFadeDuration(-1);
  EXPECT_EQ(loose->effectiveHoldDuration(), 0);
  EXPECT_EQ(loose->effectiveFadeDuration(), -1);
  EXPECT_EQ(loose->effectiveFadeConfiguration(), loose->fadeConfiguration());
  for (auto [length, effective] : {std::pair{-1, 1}, {0, 1}, {1, 1}, {4, 4}}) {
    loose->setLength(length);
    EXPECT_EQ(loose->effectiveLength(), effective);
  }
  EXPECT_EQ(loose->group(), root);
  EXPECT_EQ(loose->sequence(), nullptr);
  EXPECT_EQ(step->sequence(), sequence);
  EXPECT_EQ(step->parentCue(), nullptr);
}

TEST_F(PresetTest, ObserversOfEffectiveValuesHearTheSequencesChanges) {
  auto sequence = Sequence::make();
  project.document->presetList()->rootPresetGroup()->insertChildNode(sequence, 0);
  auto step = Preset::make();
  int holdChanges = 0, fadeCurveChanges = 0;
  auto hold = step->observe("effectiveHoldDuration", platform::ObservingOptions::none,
                            [&](const platform::KeyValueChange&) { ++holdChanges; });
  auto curves = step->observe("fadeCurves", platform::ObservingOptions::none,
                              [&](const platform::KeyValueChange&) { ++fadeCurveChanges; });
  sequence->insertChildNode(step, 0);
  const int afterInsertion = holdChanges;
  EXPECT_GE(afterInsertion, 1);
  sequence->setHoldDuration(7);
  EXPECT_EQ(holdChanges, afterInsertion + 1);
  fadeCurveChanges = 0;
  sequence->fadeConfiguration()->mirrorCurves();
  EXPECT_EQ(fadeCurveChanges, 1);
}

// ---- Content

TEST_F(PresetTest, ReplacingTheContentCopiesTheStoreAsOneUndoStep) {
  auto source = Preset::makeOf<DetachedPreset>();
  project.document->detachedPresets()->addDetachedPreset(source);
  setIntensity(*source->fpStore(), project.fixture("A")->uuid(), 0.5);
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  source->fpStore()->addEffect(effect, EffectExtent::allBeamsOfFixtures({project.fixture("A")->uuid()}));
  auto preset = presetInList();
  auto previous = preset->fpStore();
  TrackerLog trackers;
  preset->addChangeTracker([&](const ContentChange& change) { trackers.add(change); });
  PersistentFPStore::EffectsMap effects;
  userAction(*project.document, [&] { preset->setContentStore(*source, &effects); });
  environment.drain();
  EXPECT_FALSE(preset->fpStore()->isMutable());
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects.begin()->first, effect);
  EXPECT_EQ(effects.begin()->second, preset->fpStore()->effects().front());
  EXPECT_EQ(preset->fpStore()
                ->container(project.fixture("A")->uuid())
                ->node(FPCNodeSelector::fixture)
                .intensityPayload(),
            IntensityPayload{0.5});
  EXPECT_EQ(trackers.take(), std::vector<ContentChange>{ContentChange::everything()});
  project.undo().undo();
  environment.drain();
  EXPECT_EQ(preset->fpStore(), previous);
  EXPECT_EQ(trackers.take(), std::vector<ContentChange>{ContentChange::everything()});
  project.undo().redo();
  environment.drain();
  EXPECT_NE(preset->fpStore(), previous);
  EXPECT_EQ(preset->fpStore()->effects().size(), 1u);
  EXPECT_EQ(trackers.take(), std::vector<ContentChange>{ContentChange::everything()});
  // A mutable preset takes a mutable copy.
  auto detached = Preset::makeOf<DetachedPreset>();
  detached->setContentStore(*preset, nullptr);
  EXPECT_TRUE(detached->fpStore()->isMutable());
}

TEST_F(PresetTest, PropertyChangesOfAMutableStoreReachTheTrackersWithTheirFeature) {
  auto preset = Preset::makeOf<MutablePreset>();
  presetInList(preset);
  // Attached in a project: exactly one container per fixture.
  EXPECT_EQ(preset->fpStore()->allContainers().size(), 3u);
  TrackerLog trackers;
  std::vector<ChangeTrackersManager::Token> tokens;
  for (int i = 0; i < 3; ++i)
    tokens.push_back(preset->addChangeTracker([&, i](const ContentChange& change) {
      if (i == 0) trackers.add(change);
    }));
  EXPECT_EQ(tokens, (std::vector<ChangeTrackersManager::Token>{1, 2, 3}));
  setIntensity(*preset->fpStore(), project.fixture("B")->uuid(), 0.25);
  environment.drain();
  auto changes = trackers.take();
  ASSERT_FALSE(changes.empty());
  for (const auto& change : changes) {
    EXPECT_EQ(change.kind, ContentChange::Kind::property);
    EXPECT_EQ(change.fixture, project.fixture("B"));
    EXPECT_EQ(change.feature, Feature::intensity);
  }
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  preset->fpStore()->addEffect(effect, EffectExtent::allBeamsOfFixtures({project.fixture("A")->uuid()}));
  environment.drain();
  changes = trackers.take();
  EXPECT_NE(std::find(changes.begin(), changes.end(), ContentChange::effects()), changes.end());
  // A removed tracker hears nothing more.
  preset->removeChangeTracker(tokens[0]);
  setIntensity(*preset->fpStore(), project.fixture("A")->uuid(), 1);
  environment.drain();
  EXPECT_TRUE(trackers.take().empty());
}

TEST_F(PresetTest, ChangesOfFixturesOutsideTheProjectAreNotAnnounced) {
  auto preset = Preset::makeOf<MutablePreset>();
  TrackerLog trackers;
  preset->addChangeTracker([&](const ContentChange& change) { trackers.add(change); });
  const platform::UUID stranger = platform::UUID::random();
  preset->fpStore()->matchFixtures({stranger});
  setIntensity(*preset->fpStore(), stranger, 0.5);
  environment.drain();
  EXPECT_TRUE(trackers.take().empty());
}

// The effect classes' defaults as the effect runtime gives them: only the
// curve class defines "beatControlled" (false).
class CurveDefaults : public EffectParameterDefaults {
 public:
  std::optional<platform::ArchiveValue> defaultParameterValue(EffectClass effectClass, const Feature&,
                                                              std::string_view key) const override {
    if (effectClass == EffectClass::curve && key == "beatControlled") return platform::ArchiveValue(false);
    if (effectClass == EffectClass::movement && key == "movementPathIdentifier")
      return platform::ArchiveValue(std::string("builtin.010"));
    return std::nullopt;
  }
};

TEST_F(PresetTest, TheBeatFlagsFollowTheQualifyingEffects) {
  ScopedService<EffectParameterDefaults> defaults(std::make_shared<CurveDefaults>());
  const platform::UUID a = project.fixture("A")->uuid();
  struct EffectRow {
    EffectClass effectClass;
    std::optional<platform::ArchiveValue> beatControlled;
    bool coversFixture;
  };
  struct Row {
    const char* what;
    std::vector<EffectRow> effects;
    bool beatControlled;
    bool speedControllable;
  };
  const Row rows[] = {
      {"no effects", {}, false, false},
      {"beat and plain pattern",
       {{EffectClass::pattern, platform::ArchiveValue(true), true},
        {EffectClass::pattern, std::nullopt, true}},
       true,
       true},
      {"only fanning", {{EffectClass::fanning, platform::ArchiveValue(true), true}}, false, false},
      {"empty extent", {{EffectClass::pattern, platform::ArchiveValue(true), false}}, false, false},
      {"curve without the parameter", {{EffectClass::curve, std::nullopt, true}}, false, true},
      {"beat by text",
       {{EffectClass::movement, platform::ArchiveValue(std::string("YES")), true}},
       true,
       false},
      {"a value that is no boolean",
       {{EffectClass::pattern, platform::ArchiveValue(platform::Data{1}), true}},
       false,
       true},
  };
  for (const auto& row : rows) {
    auto preset = Preset::makeOf<MutablePreset>();
    presetInList(preset);
    for (const auto& effectRow : row.effects) {
      EffectParameters parameters;
      if (effectRow.beatControlled) parameters["beatControlled"] = *effectRow.beatControlled;
      auto effect = MutableEffect::make(effectRow.effectClass, Feature::intensity, parameters);
      preset->fpStore()->addEffect(
          effect, effectRow.coversFixture ? EffectExtent::allBeamsOfFixtures({a}) : EffectExtent());
    }
    preset->updateBeatControlled();
    EXPECT_EQ(preset->isBeatControlled(), row.beatControlled) << row.what;
    EXPECT_EQ(preset->allowsSpeedControlBeforeVersion2_8(), row.speedControllable) << row.what;
  }
}

// ---- Variants

TEST_F(PresetTest, TheVariantsDifferInStoreAndPriority) {
  struct Row {
    std::shared_ptr<Preset> preset;
    bool mutableStore;
    std::int64_t priority;
    std::string_view archivedName;
  };
  const Row rows[] = {
      {Preset::make(), false, 50, "ZQPreset"},
      {Preset::makeOf<MutablePreset>(), true, 50, "ZQMutablePreset"},
      {Preset::makeOf<DetachedPreset>(), true, 50, "ZQDetachedPreset"},
      {Preset::makeOf<DefaultsPreset>(), true, 20, "ZQDefaultsPreset"},
      {Preset::makeOf<OverridesPreset>(), true, 60, "ZQOverridesPreset"},
      {Preset::makeOf<PreviewPreset>(), true, 70, "ZQPreviewPreset"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(row.preset->fpStore()->isMutable(), row.mutableStore) << row.archivedName;
    EXPECT_EQ(row.preset->mixerSourcePriority(), (MixerSourcePriority{row.priority, 0})) << row.archivedName;
    EXPECT_EQ(row.preset->archivedClassName(), row.archivedName);
  }
}

TEST_F(PresetTest, ADuplicateTakesContentTimingCurvesAndActiveStates) {
  auto preset = presetInList();
  preset->setName("Warm");
  preset->setHoldDuration(2);
  preset->fadeConfiguration()->setItems({FadeConfiguration::Item::make(curveThrough(0.4))});
  preset->controllerForOutput()->setActive(true, 1, std::nullopt);
  auto copy = Preset::duplicate<DetachedPreset>(*preset);
  EXPECT_EQ(copy->name(), "Warm");
  EXPECT_TRUE(copy->fpStore()->isMutable());
  EXPECT_EQ(copy->holdDuration(), 2);
  EXPECT_EQ(copy->fadeDuration(), -1);
  EXPECT_EQ(copy->fadeConfiguration()->items(), preset->fadeConfiguration()->items());
  ASSERT_NE(copy->controllerForOutput(), nullptr);
  EXPECT_TRUE(copy->controllerForOutput()->isActive());
}

TEST_F(PresetTest, MissingFixturesLoseTheirEffectsButKeepTheirContainers) {
  auto preset = Preset::makeOf<MutablePreset>();
  presetInList(preset);
  const platform::UUID gone = platform::UUID::random();
  preset->fpStore()->matchFixtures({gone, project.fixture("A")->uuid()});
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {});
  preset->fpStore()->addEffect(effect, EffectExtent::allBeamsOfFixtures({gone}));
  preset->removeContentOfMissingFixtures();
  EXPECT_TRUE(preset->fpStore()->effects().empty());
  EXPECT_TRUE(preset->fpStore()->container(gone));
}

// Counts how often the selected fixtures are published again.
class CountingRefsPublisher : public FixtureRefsPublisher {
 public:
  void publishSelectedFixtureRefs() override { ++published; }
  int published = 0;
};

TEST_F(PresetTest, TheOverridesTellTheNotifierAboutTheirChanges) {
  // The shared notifier's deliveries run on a main queue of the test's own.
  platform::VirtualScheduler mainQueue;
  const std::shared_ptr<OverridesNotifier>& notifier = OverridesNotifier::shared();
  notifier->setScheduler(mainQueue);
  std::vector<std::set<Feature>> deliveries;
  int selectionChanges = 0;
  auto observation = notifier->addObserver([&](const OverridesNotifier::Change& change) {
    if (change.kind == OverridesNotifier::Change::Kind::overridesChanged)
      deliveries.push_back(change.features);
    else
      ++selectionChanges;
  });
  auto publisher = std::make_shared<CountingRefsPublisher>();
  FixtureRefsKeeper::shared().setPublisher(publisher);
  struct Restore {
    std::function<void()> body;
    ~Restore() { body(); }
  } restore{[&] {
    mainQueue.runUntilIdle();
    notifier->removeObserver(observation);
    notifier->setScheduler(platform::Scheduler::real());
    FixtureRefsKeeper::shared().setPublisher({});
  }};

  auto overrides = std::dynamic_pointer_cast<OverridesPreset>(
      project.document->detachedPresets()->overridesPresetForPreview());
  ASSERT_NE(overrides, nullptr);
  ASSERT_FALSE(overrides->controllerForPreview()->isActive());
  // A single change is noted even while the controller is off.
  setIntensity(*overrides->fpStore(), project.fixture("A")->uuid(), 0.5);
  mainQueue.runUntilIdle();
  EXPECT_EQ(deliveries, std::vector<std::set<Feature>>{{Feature::intensity}});
  // A whole change only while the preview controller is on: every feature
  // of every fixture, one delivery, after the selection is published again.
  deliveries.clear();
  overrides->noteContentChanged();
  mainQueue.runUntilIdle();
  EXPECT_TRUE(deliveries.empty());
  overrides->controllerForPreview()->setActive(true, std::nullopt, std::nullopt);
  overrides->noteContentChanged();
  EXPECT_EQ(publisher->published, 1);
  EXPECT_EQ(selectionChanges, 1);
  mainQueue.runUntilIdle();
  ASSERT_EQ(deliveries.size(), 1u);
  EXPECT_TRUE(deliveries[0].contains(Feature::intensity));
}

TEST_F(PresetTest, TheCurrentOverridesFollowTheCurrentProject) {
  EXPECT_EQ(OverridesPreset::current(), nullptr);
  setCurrentProject(project.document);
  EXPECT_EQ(OverridesPreset::current(), project.document->detachedPresets()->overridesPresetInForce());
  auto container = overridesContainer(*project.fixture("A"));
  ASSERT_NE(container, nullptr);
  EXPECT_EQ(container, OverridesPreset::current()->fpStore()->container(project.fixture("A")->uuid()));
  EXPECT_NE(defaultsContainer(*project.fixture("A")), nullptr);
  setCurrentProject(nullptr);
}

}  // namespace preset_tests

namespace preset_tests {

TEST_F(PresetTest, TheBeatFlagsFollowEffectsEnteringAMutableStore) {
  ScopedService<EffectParameterDefaults> defaults(std::make_shared<CurveDefaults>());
  auto preset = Preset::makeOf<MutablePreset>();
  presetInList(preset);
  EXPECT_FALSE(preset->isBeatControlled());
  auto effect = MutableEffect::make(EffectClass::pattern, Feature::intensity, {{"beatControlled", true}});
  // The fixture entering the extent is reported as a property change.
  preset->fpStore()->addEffect(effect, EffectExtent::allBeamsOfFixtures({project.fixture("A")->uuid()}));
  EXPECT_TRUE(preset->isBeatControlled());
  preset->fpStore()->setExtent(EffectExtent(), effect);
  EXPECT_FALSE(preset->isBeatControlled());
}

TEST_F(PresetTest, ANewProjectHoldsTheVariantsAndHandsTheOverridesOverWhenBlind) {
  const auto& detached = project.document->detachedPresets();
  EXPECT_NE(std::dynamic_pointer_cast<OverridesPreset>(detached->overridesPresetForOutput()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<OverridesPreset>(detached->overridesPresetForPreview()), nullptr);
  auto defaults = std::dynamic_pointer_cast<DefaultsPreset>(detached->defaultsPreset());
  ASSERT_NE(defaults, nullptr);
  EXPECT_TRUE(defaults->controllerForOutput()->isActive());
  auto output = std::dynamic_pointer_cast<Preset>(detached->overridesPresetForOutput());
  setIntensity(*output->fpStore(), project.fixture("Par")->uuid(), 0.3);
  detached->enterBlindMode();
  auto preview = std::dynamic_pointer_cast<Preset>(detached->overridesPresetForPreview());
  EXPECT_TRUE(preview->fpStore()->isMutable());
  EXPECT_EQ(preview->fpStore()
                ->container(project.fixture("Par")->uuid())
                ->node(FPCNodeSelector::fixture)
                .intensityPayload(),
            IntensityPayload{0.3});
  detached->leaveBlindMode();
}

TEST_F(PresetTest, TheProjectsFixtureSuccessionReachesPlainPresetsThroughEditingCopies) {
  auto source = Preset::makeOf<DetachedPreset>();
  source->fpStore()->matchFixtures({project.fixture("A")->uuid()});
  setIntensity(*source->fpStore(), project.fixture("A")->uuid(), 0.8);
  auto preset = presetInList();
  preset->setContentStore(*source, nullptr);
  project.document->adoptPresetValues(project.fixture("B")->uuid(), project.fixture("A")->uuid());
  auto b = preset->fpStore()->container(project.fixture("B")->uuid());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->node(FPCNodeSelector::fixture).intensityPayload(), IntensityPayload{0.8});
  EXPECT_FALSE(preset->fpStore()->isMutable());
}

// Trackers run on their executor's own thread with the real scheduler.
TEST(PresetChangeTrackers, TrackersAreCalledOffTheCallingThread) {
  platform::RealScheduler scheduler(2);
  std::shared_ptr<Preset> preset;
  {
    ScopedPresetsScheduler scope(scheduler);
    preset = Preset::makeOf<MutablePreset>({{std::string(kCopyOptionThrowawayObjects), true}});
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread::id> threads;
    preset->addChangeTracker([&](const ContentChange&) {
      std::lock_guard guard(mutex);
      threads.push_back(std::this_thread::get_id());
      changed.notify_all();
    });
    for (int i = 0; i < 20; ++i) preset->noteContentChanged();
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return threads.size() == 20; }));
    for (const auto& thread : threads) EXPECT_NE(thread, std::this_thread::get_id());
    lock.unlock();
    preset->changeTrackersManager()->executor().call([] {});
  }
  preset.reset();
}

}  // namespace preset_tests
