#include "app/playback/tests/support/PresetTestSupport.h"

#include "app/document/Fixture.h"
#include "app/document/PresetList.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/Sequence.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;

namespace {

class SequenceTest : public ::testing::Test {
 protected:
  std::shared_ptr<Sequence> sequenceInList(std::shared_ptr<Sequence> sequence = Sequence::make()) {
    auto root = project.document->presetList()->rootPresetGroup();
    root->insertChildNode(sequence, root->childNodes().size());
    return sequence;
  }
  static RecordingSequenceController& controller(const std::shared_ptr<OutputController>& controller) {
    return dynamic_cast<RecordingSequenceController&>(*controller);
  }

  PresetTestEnvironment environment;
  TestProject project = makeProject({{Files::kDimmer, "A"}, {Files::kDimmer, "B"}});
};

TEST_F(SequenceTest, ANewSequenceTakesTheRegisteredDefaults) {
  auto sequence = Sequence::make();
  EXPECT_EQ(sequence->repeatCount(), 0);
  EXPECT_EQ(sequence->holdDuration(), 1.0);
  EXPECT_EQ(sequence->fadeDuration(), 0.0);
  EXPECT_EQ(sequence->beatMultiplier(), 24u);
  EXPECT_EQ(sequence->beatQuantum(), 1u);
  EXPECT_EQ(sequence->beatOffset(), 0);
  EXPECT_TRUE(sequence->fadeConfiguration()->isDefault());
  EXPECT_FALSE(sequence->freezesAtEnd() || sequence->isReversed() || sequence->isAutoreversing() ||
               sequence->isRandom() || sequence->allowsIndividualFadeTimes() ||
               sequence->isBeatControlled() || sequence->smoothesFixtureMovements() ||
               sequence->usesConstantFixtureMovementVelocity());
  ASSERT_NE(sequence->controllerForOutput(), nullptr);
  EXPECT_EQ(sequence->controllerForOutput(), sequence->controllerForPreview());
  EXPECT_EQ(sequence->iconImageName(), "PresetList/SequenceInf");
  EXPECT_TRUE(sequence->metaModifiers()->namedValues().empty());
}

TEST_F(SequenceTest, TheDefaultStepCurveIsTakenWhenTheCatalogueKnowsIt) {
  auto& defaults = platform::Defaults::standard();
  defaults.setString("DefaultSequenceStepFadeCurve", "no such curve");
  EXPECT_EQ(Sequence::make()->fadeConfiguration()->items().front().curve, FadeConfiguration::risingLine());
  defaults.setString("DefaultSequenceStepFadeCurve", "easeIn");
  auto sequence = Sequence::make();
  ASSERT_EQ(sequence->fadeConfiguration()->items().size(), 1u);
  EXPECT_EQ(sequence->fadeConfiguration()->items().front().curve,
            *TestFadeCurveCatalogue().curveWithIdentifier("easeIn"));
  EXPECT_TRUE(sequence->fadeConfiguration()->items().front().criteria.isEmpty());
  defaults.removeObjectForKey("DefaultSequenceStepFadeCurve");
}

TEST_F(SequenceTest, TheIconFollowsTheRunOptions) {
  struct Row {
    std::int64_t repeatCount;
    bool random, autoreversing, reversed;
    SequenceIcon icon;
  };
  const Row rows[] = {
      {1, true, false, false, {"PresetList/SequenceRandom"}},
      {1, false, true, true, {"PresetList/SequenceRev1"}},
      {1, false, true, false, {"PresetList/Sequence1"}},
      {0, true, true, true, {"PresetList/SequenceRandom"}},
      {0, false, true, true, {"PresetList/SequenceAutorevInf"}},
      {0, false, false, true, {"PresetList/SequenceRevInf"}},
      {0, false, false, false, {"PresetList/SequenceInf"}},
      {9, false, false, false, {"PresetList/SequenceN", "9", false}},
      {12, false, false, false, {"PresetList/SequenceN", "N", false}},
      {3, true, true, false, {"PresetList/SequenceRandomN", "3", false}},
      {3, false, true, false, {"PresetList/SequenceAutorevN", "3", true}},
      {3, false, false, true, {"PresetList/SequenceRevN", "3", false}},
  };
  auto sequence = Sequence::make();
  for (const auto& row : rows) {
    sequence->setRepeatCount(row.repeatCount);
    sequence->setIsRandom(row.random);
    sequence->setIsAutoreversing(row.autoreversing);
    sequence->setIsReversed(row.reversed);
    EXPECT_EQ(sequence->icon(), row.icon)
        << row.repeatCount << row.random << row.autoreversing << row.reversed;
  }
}

TEST_F(SequenceTest, OnlyTheMultiplierAndTheBeatFlagReTimeAnActiveController) {
  auto sequence = sequenceInList();
  auto& output = controller(sequence->controllerForOutput());
  sequence->setBeatMultiplier(48);
  EXPECT_EQ(output.retimings, 0);  // inactive
  output.setActive(true, 1, std::nullopt);
  sequence->setBeatQuantum(4);
  sequence->setBeatOffset(2);
  EXPECT_EQ(output.retimings, 0);
  sequence->setBeatMultiplier(12);
  sequence->setIsBeatControlled(true);
  EXPECT_EQ(output.retimings, 2);
}

TEST_F(SequenceTest, ValuesTheRunnersCannotUseAreHeldInRangeWithAWarning) {
  auto sequence = Sequence::make();
  platform::LogCapture log;
  sequence->setBeatMultiplier(0);
  sequence->setBeatQuantum(1'000'000);
  sequence->setBeatOffset(-3);
  EXPECT_EQ(sequence->beatMultiplier(), Sequence::kMinimumBeatMultiplier);
  EXPECT_EQ(sequence->beatQuantum(), Sequence::kMaximumBeatQuantum);
  EXPECT_EQ(sequence->beatOffset(), 0);
  EXPECT_TRUE(log.contains("*** WARNING: The beat multiplier 0 of the sequence"));
  EXPECT_TRUE(log.contains("*** WARNING: The beat offset -3"));
  sequence->setBeatMultiplier(96);
  EXPECT_EQ(sequence->beatMultiplier(), 96u);
}

TEST_F(SequenceTest, StartingThePreviewLocksEveryStepAndTellsObservers) {
  auto sequence = sequenceInList();
  auto first = Preset::make();
  auto second = Preset::make();
  sequence->insertChildNode(first, 0);
  sequence->insertChildNode(second, 1);
  int lockChanges = 0;
  auto observation = first->observe("isLocked", platform::ObservingOptions::none,
                                    [&](const platform::KeyValueChange&) { ++lockChanges; });
  EXPECT_FALSE(first->isLocked());
  sequence->controllerForPreview()->setActive(true, 2, std::nullopt);
  EXPECT_TRUE(first->isLocked());
  EXPECT_TRUE(second->isLocked());
  EXPECT_TRUE(sequence->isLocked());
  EXPECT_EQ(lockChanges, 1);
  sequence->controllerForPreview()->setActive(false, 3, std::nullopt);
  EXPECT_FALSE(first->isLocked());
  EXPECT_EQ(lockChanges, 2);
}

TEST_F(SequenceTest, StepChangesAreToldToTheControllers) {
  auto sequence = sequenceInList();
  auto& output = controller(sequence->controllerForOutput());
  sequence->insertChildNode(Preset::make(), 0);
  sequence->insertChildNode(Preset::make(), 1);
  sequence->removeChildNodeAtIndex(0);
  EXPECT_EQ(output.stepChanges, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 2}, {2, 1}}));
}

TEST_F(SequenceTest, AThrowawaySequenceHasNoControllersAndIsNeverLocked) {
  auto sequence = Sequence::make({{std::string(kCopyOptionThrowawayObjects), true}});
  EXPECT_EQ(sequence->controllerForOutput(), nullptr);
  EXPECT_FALSE(sequence->isLocked());
  int curveChanges = 0;
  auto observation = sequence->observe("fadeCurves", platform::ObservingOptions::none,
                                       [&](const platform::KeyValueChange&) { ++curveChanges; });
  sequence->fadeConfiguration()->mirrorCurves();
  EXPECT_EQ(curveChanges, 0);
}

TEST_F(SequenceTest, ACopyHasItsOwnCurvesAndModifiersAndTheActiveStateAsAsked) {
  auto sequence = sequenceInList();
  sequence->setRepeatCount(3);
  sequence->setBeatMultiplier(48);
  sequence->setAllowsIndividualFadeTimes(true);
  sequence->metaModifiers()->setValue(2.0, MetaModifier::speed);
  sequence->fadeConfiguration()->setItems(
      {FadeConfiguration::Item::make(FadeConfiguration::fallingLine()),
       FadeConfiguration::Item::make(FadeConfiguration::risingLine(), {{Feature::color}, {}})});
  sequence->insertChildNode(Preset::make(), 0);
  sequence->controllerForOutput()->setActive(true, 1, std::nullopt);

  auto copy = std::static_pointer_cast<Sequence>(
      sequence->copyWithOptions({{std::string(kCopyOptionKeepActiveFlags), true}}));
  EXPECT_EQ(copy->repeatCount(), 3);
  EXPECT_EQ(copy->beatMultiplier(), 48u);
  EXPECT_TRUE(copy->allowsIndividualFadeTimes());
  EXPECT_EQ(copy->metaModifiers()->value(MetaModifier::speed), 2.0);
  EXPECT_EQ(copy->childNodes().size(), 1u);
  EXPECT_TRUE(copy->controllerForOutput()->isActive());
  EXPECT_NE(copy->fadeConfiguration(), sequence->fadeConfiguration());
  EXPECT_EQ(*copy->fadeConfiguration(), *sequence->fadeConfiguration());
  // An edit of the copy's curves leaves the source's alone and tells the copy's observers.
  int copyCurveChanges = 0;
  auto observation = copy->observe("fadeCurves", platform::ObservingOptions::none,
                                   [&](const platform::KeyValueChange&) { ++copyCurveChanges; });
  copy->fadeConfiguration()->mirrorCurves();
  EXPECT_EQ(copyCurveChanges, 1);
  EXPECT_EQ(sequence->fadeConfiguration()->items().front().curve, FadeConfiguration::fallingLine());

  auto throwaway = std::static_pointer_cast<Sequence>(sequence->copyWithOptions(
      {{std::string(kCopyOptionKeepActiveFlags), true}, {std::string(kCopyOptionThrowawayObjects), true}}));
  EXPECT_TRUE(throwaway->isActive());
  EXPECT_EQ(throwaway->controllerForOutput(), nullptr);
}

TEST_F(SequenceTest, OptionsUndoUnderOneNameAndCoalesceModifierDrags) {
  auto sequence = sequenceInList();
  EXPECT_EQ(sequence->classLocalizedUndoActionNameForKey("name"),
            sequence->classLocalizedUndoActionNameForKey("repeatCount"));
  userAction(*project.document, [&] { sequence->setRepeatCount(5); });
  EXPECT_EQ(project.undo().undoActionName(), platform::localizedString("UndoAction-SequenceOptions"));
  project.undo().undo();
  EXPECT_EQ(sequence->repeatCount(), 0);
  userAction(*project.document, [&] {
    for (double speed : {1.5, 2.0, 2.5}) sequence->metaModifiers()->setValue(speed, MetaModifier::speed);
  });
  project.undo().undo();
  EXPECT_EQ(sequence->metaModifiers()->storedValue(MetaModifier::speed), std::nullopt);
}

TEST_F(SequenceTest, EmptyValuesAndAffectedFixtures) {
  auto sequence = sequenceInList();
  sequence->setRepeatCount(4);
  sequence->setHoldDuration(3);
  sequence->setFadeDuration(2);
  for (const char* key : {"repeatCount", "holdDuration", "fadeDuration"})
    EXPECT_TRUE(sequence->setValueForKey(key, platform::PropertyValue())) << key;
  EXPECT_EQ(sequence->repeatCount(), 0);
  EXPECT_EQ(sequence->holdDuration(), 1.0);
  EXPECT_EQ(sequence->fadeDuration(), 0.0);

  auto a = Preset::makeOf<MutablePreset>();
  auto b = Preset::makeOf<MutablePreset>();
  sequence->insertChildNode(a, 0);
  sequence->insertChildNode(b, 1);
  a->fpStore()->matchFixtures({project.fixture("A")->uuid()});
  b->fpStore()->matchFixtures({project.fixture("B")->uuid()});
  EXPECT_EQ(sequence->affectedFixtureIDs(),
            (std::unordered_set<platform::UUID>{project.fixture("A")->uuid(), project.fixture("B")->uuid()}));
}

}  // namespace
