#include "app/document/Document.h"
#include "app/document/FixturesStore.h"
#include "app/document/PresetList.h"
#include "app/playback/Cue.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/Sequence.h"
#include "app/playback/tests/support/CueTestSupport.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;

namespace {

// Counts a notification of the default centre for the test's life.
struct NotificationCounter {
  NotificationCounter(std::string_view name, const void* sender)
      : observer(platform::NotificationCenter::defaultCenter().addObserver(
            std::string(name), sender, [this](const platform::Notification&) { ++count; })) {}
  int count = 0;
  platform::NotificationObserver observer;
};

class CueTest : public ::testing::Test {
 protected:
  // The cue in a cuelist of the project, so it has a document and an undo manager.
  std::shared_ptr<Cue> cueInProject(std::shared_ptr<Cue> cue = Cue::make()) {
    if (!widget) widget = PlaybackCuelistWidget::make(project.document);
    widget->append(cue);
    undo().eventLoopTurnDidEnd();
    undo().removeAllActions();
    return cue;
  }
  std::shared_ptr<Preset> presetInList(std::string name) {
    auto preset = Preset::make();
    preset->setName(std::move(name));
    auto root = project.document->presetList()->rootPresetGroup();
    root->insertChildNode(preset, root->childNodes().size());
    return preset;
  }
  platform::UndoManager& undo() { return project.undo(); }

  CueTestEnvironment environment;
  TestProject project = makeProject({{BuiltInFixtureProfiles::kDimmer, "A"}});
  std::shared_ptr<PlaybackCuelistWidget> widget;
};

Cue::Nodes nodes(std::initializer_list<std::shared_ptr<ZQTreeNode>> list) {
  return Cue::Nodes(list);
}

std::vector<ZQTreeNode*> raw(const Cue::Contents& contents) {
  std::vector<ZQTreeNode*> pointers;
  for (const auto& node : contents) pointers.push_back(node.get());
  return pointers;
}

TEST_F(CueTest, ACueOfTheUserInterfaceStartsFromTheSettings) {
  auto cue = Cue::makeWithUserDefaults();
  EXPECT_EQ(cue->holdDuration(), -1);
  EXPECT_EQ(cue->fadeDuration(), 0.5);
  EXPECT_EQ(cue->fadeInDuration(), 0.5);
  EXPECT_EQ(cue->fadeOutDuration(), 0.5);
  EXPECT_EQ(cue->priority(), 5);
  EXPECT_EQ(cue->intensity(), 1.0);
  EXPECT_EQ(cue->name(), "");
  EXPECT_TRUE(cue->contents().empty());
  EXPECT_EQ(cue->fadeConfiguration()->items().at(0).curve, FadeConfiguration::risingLine());
  EXPECT_EQ(cue->fadeInConfiguration()->items().at(0).curve, FadeConfiguration::risingLine());
  EXPECT_EQ(cue->fadeOutConfiguration()->items().at(0).curve, FadeConfiguration::fallingLine());
  EXPECT_EQ(cue->orphanPresetsGroup()->name(), "Cue Orphan Presets Group");
  EXPECT_EQ(cue->orphanPresetsGroup()->cue().get(), cue.get());
  EXPECT_EQ(cue->controllerForOutput(), cue->controllerForPreview());
}

TEST_F(CueTest, DefaultCurvesComeFromTheBuiltInCurvesTheSettingsName) {
  auto& defaults = platform::Defaults::standard();
  defaults.setString("DefaultCueFadeOutCurve", "easeIn");  // (0, 0) (0.5, 0.2) (1, 1)
  defaults.setString("DefaultCueFadeInCurve", "no such curve");
  auto cue = Cue::makeWithUserDefaults();
  defaults.removeObjectForKey("DefaultCueFadeOutCurve");
  defaults.removeObjectForKey("DefaultCueFadeInCurve");
  const Curve& out = cue->fadeOutConfiguration()->items().at(0).curve;
  ASSERT_EQ(out.controlPoints().size(), 3u);
  EXPECT_EQ(out.controlPoints()[0], (Curve::Point{0, 1}));
  EXPECT_EQ(out.controlPoints()[1], (Curve::Point{0.5, 0.8}));
  EXPECT_EQ(out.controlPoints()[2], (Curve::Point{1, 0}));
  EXPECT_EQ(out.segmentTypes(), std::vector(2, Curve::SegmentType::curved));
  EXPECT_EQ(cue->fadeInConfiguration()->items().at(0).curve, FadeConfiguration::risingLine());
}

TEST_F(CueTest, IntensityChangesOfOneGestureUndoInOneStep) {
  auto cue = cueInProject();
  NotificationCounter changes(kCueIntensityDidChangeNotification, cue.get());
  userAction(*project.document, [&] {
    cue->setIntensity(1.0);  // unchanged: nothing at all
    EXPECT_EQ(changes.count, 0);
    cue->setIntensity(0.5);
    cue->setIntensity(0.2);
  });
  EXPECT_EQ(changes.count, 2);
  EXPECT_EQ(undo().undoCount(), 1u);
  cue->endUndoCoalescing();  // the document's checkpoint, for the cues of its pages
  userAction(*project.document, [&] { cue->setIntensity(0.7); });
  EXPECT_EQ(undo().undoCount(), 2u);
  undo().undo();
  EXPECT_EQ(cue->intensity(), 0.2);
  undo().undo();
  EXPECT_EQ(cue->intensity(), 1.0);
  // The controllers hear of every change.
  const auto& calls = environment.cueLog().calls;
  EXPECT_GE(std::count(calls.begin(), calls.end(), " updateIntensity"), 3);
}

TEST_F(CueTest, SettersStoreNotifyAndReachTheControllers) {
  auto cue = cueInProject();
  NotificationCounter names(kCueNameDidChangeNotification, cue.get());
  NotificationCounter exclusions(kCueLiveTriggersExclusionDidChangeNotification, cue.get());
  cue->setName("Blue");
  cue->setName("Blue");
  cue->setExcludeFromLiveTriggers(true);
  EXPECT_EQ(names.count, 2);
  EXPECT_EQ(exclusions.count, 1);
  auto& log = environment.cueLog().calls;
  log.clear();
  cue->setPriority(5);  // unchanged: the controllers are not bothered
  cue->setPriority(9);
  cue->setIntensityFeatures(std::set<std::string>{"Intensity"});
  EXPECT_EQ(log, (std::vector<std::string>{"Blue updatePriority", "Blue updateIntensityFeatures"}));
  // Key-value coding puts the defaults in place of nothing.
  for (const char* key : {"priority", "intensity", "fadeInDuration", "fadeOutDuration"})
    ASSERT_TRUE(cue->setValueForKey(key, platform::PropertyValue()));
  EXPECT_EQ(cue->priority(), 5);
  EXPECT_EQ(cue->intensity(), 1.0);
  EXPECT_EQ(cue->fadeInDuration(), 0.0);
  EXPECT_FALSE(cue->setValueForKey("holdDuration", platform::PropertyValue()));
  // Undo names.
  EXPECT_EQ(cue->classLocalizedUndoActionNameForKey("name"),
            platform::localizedString("Cue-UndoAction-name"));
  EXPECT_EQ(cue->classLocalizedUndoActionNameForKey("priority"),
            platform::localizedString("Cue-UndoAction-CueOptions"));
}

TEST_F(CueTest, TheUndoHelperOfTheCueNodeRecordsTheCuesSettings) {
  auto cue = cueInProject();
  userAction(*project.document, [&] { cue->setHoldDuration(4); });
  userAction(*project.document, [&] { cue->setActivateAtStartup(true); });
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("Cue-UndoAction-CueOptions"));
  undo().undo();
  undo().undo();
  EXPECT_EQ(cue->holdDuration(), 0);
  EXPECT_FALSE(cue->activateAtStartup());
}

TEST_F(CueTest, ContentsChangesRegisterUndoAndKeepTheOrphanGroupInStep) {
  auto shared = presetInList("Shared");
  auto cue = cueInProject();
  userAction(*project.document, [&] { cue->setContents({shared}); });
  auto& calls = environment.cueLog().calls;
  calls.clear();
  platform::LogCapture log;
  // The same list: one undo action, nothing else.
  userAction(*project.document, [&] { cue->setContents({shared}); });
  EXPECT_EQ(undo().undoCount(), 2u);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(log.contains("Assertion failed"));

  // The ad-hoc preset: made on demand, first in the contents and the group.
  EXPECT_EQ(cue->adHocPreset(false), nullptr);
  std::shared_ptr<Preset> adHoc;
  userAction(*project.document, [&] { adHoc = cue->adHocPreset(true); });
  ASSERT_TRUE(adHoc);
  EXPECT_EQ(adHoc->name(), "#####CueAdHocPreset#####");
  EXPECT_EQ(raw(cue->contents()), (std::vector<ZQTreeNode*>{adHoc.get(), shared.get()}));
  EXPECT_EQ(cue->orphanPresetsGroup()->childNodes().at(0), adHoc);
  EXPECT_EQ(cue->adHocPreset(true), adHoc);
  EXPECT_EQ(calls, (std::vector<std::string>{" updateSubcontrollers"}));

  // Taken out of the contents, it leaves the group; undo puts it back in the
  // list without touching the group.
  userAction(*project.document, [&] { cue->removeContentObjects({adHoc}); });
  EXPECT_TRUE(cue->orphanPresetsGroup()->childNodes().empty());
  EXPECT_EQ(undo().undoActionName(), platform::localizedString("Cue-UndoAction-ChangeCueContents"));
  undo().undo();
  EXPECT_EQ(raw(cue->contents()), (std::vector<ZQTreeNode*>{adHoc.get(), shared.get()}));
}

TEST_F(CueTest, TheAdHocPresetIsFoundByItsGroupNotItsName) {
  auto cue = cueInProject();
  auto impostor = presetInList("#####CueAdHocPreset#####");
  auto own = Preset::make();
  own->setName("Mine");
  cue->orphanPresetsGroup()->insertChildNode(own, 0);
  cue->setContents({impostor, own});
  EXPECT_EQ(cue->adHocPreset(false), own);
  EXPECT_TRUE(cue->affectedFixtureIDs().empty());
}

TEST_F(CueTest, FlatteningKeepsSequencesWholeAndGroupsOpen) {
  auto group = ZQTreeNode::make<ZQPresetGroup>();
  auto sub = ZQTreeNode::make<ZQPresetGroup>();
  auto a = Preset::make(), b = Preset::make();
  auto sequence = Sequence::make();
  sequence->insertChildNode(Preset::make(), 0);
  group->insertChildNode(a, 0);
  group->insertChildNode(sub, 1);
  sub->insertChildNode(b, 0);
  group->insertChildNode(sequence, 2);
  EXPECT_EQ(raw(Cue::contentObjectsFromPresetListNodes({group})),
            (std::vector<ZQTreeNode*>{a.get(), b.get(), sequence.get()}));
}

TEST_F(CueTest, AddedObjectsDisplaceTheirSequencesStepsAndExclusiveSiblings) {
  auto sequence = Sequence::make();
  auto step = Preset::make();
  sequence->insertChildNode(step, 0);
  auto group = ZQTreeNode::make<ZQPresetGroup>();
  group->setPresetsAreMutuallyExclusive(true);
  auto p = Preset::make(), q = Preset::make();
  group->insertChildNode(p, 0);
  group->insertChildNode(q, 1);
  auto root = project.document->presetList()->rootPresetGroup();
  root->insertChildNode(sequence, 0);
  root->insertChildNode(group, 1);

  const struct {
    const char* name;
    Cue::Contents before;
    Cue::Nodes added;
    std::vector<ZQTreeNode*> after;
  } rows[]{
      {"a step replaces its sequence", {sequence}, {step}, {step.get()}},
      {"a sequence replaces its steps", {step}, {sequence}, {sequence.get()}},
      {"an exclusive preset replaces its sibling", {q}, {p}, {p.get()}},
      {"siblings added together stay", {}, {p, q}, {p.get(), q.get()}},
      {"anything else is refused whole", {q}, {p, group}, {q.get()}},
      {"nothing new: nothing happens", {q}, {q}, {q.get()}},
  };
  for (const auto& row : rows) {
    auto cue = cueInProject();
    cue->setContents(row.before);
    cue->addContentObjects(row.added);
    EXPECT_EQ(raw(cue->contents()), row.after) << row.name;
  }
}

TEST_F(CueTest, ContentsOfAnotherDocumentAreReportedNotRepaired) {
  auto cue = cueInProject();
  auto other = makeProject();
  auto foreign = Preset::make();
  other.document->presetList()->rootPresetGroup()->insertChildNode(foreign, 0);
  auto own = presetInList("Own");
  platform::LogCapture log;
  cue->setContents({own, foreign});
  EXPECT_TRUE(log.contains(
      "A preset or sequence named \"\" (parent is \"Root Preset Group\") has been added to cue"));
  EXPECT_EQ(cue->contents().size(), 2u);
  log.clear();
  platform::NotificationCenter::defaultCenter().post(std::string(kDocumentVerifyFixturesNotification),
                                                     project.document.get());
  const auto records = log.records();
  EXPECT_EQ(std::count_if(records.begin(), records.end(),
                          [](const auto& record) {
                            return record.message.find("Preset or sequence") != std::string::npos;
                          }),
            1);
  // A cue and a preset without documents are equal.
  auto loose = Cue::make();
  loose->setContents({Preset::make()});
  log.clear();
  loose->verifyContents();
  EXPECT_FALSE(log.contains("Assertion failed"));
}

TEST_F(CueTest, CopiesShareListNodesAndDuplicateTheCuesOwnPresets) {
  auto cue = cueInProject();
  cue->setName("Source");
  auto shared = presetInList("Shared");
  auto adHoc = cue->adHocPreset(true);
  cue->setContents({adHoc, shared});
  cue->setPriority(7);
  cue->metaModifiers()->setValue(2.0, MetaModifier::speed);
  cue->setVisibleMetaModifiers({MetaModifier::speed});
  cue->fadeConfiguration()->setItems({FadeConfiguration::Item::make(Curve::sine())});

  auto copy = Cue::makeCopy(*cue);
  EXPECT_NE(copy->uuid(), cue->uuid());
  EXPECT_EQ(copy->name(), "Source");
  ASSERT_EQ(copy->contents().size(), 2u);
  EXPECT_NE(copy->contents()[0], adHoc);
  EXPECT_EQ(copy->contents()[0]->parentNode(), copy->orphanPresetsGroup());
  EXPECT_EQ(copy->contents()[1], shared);
  EXPECT_EQ(copy->priority(), 7);
  EXPECT_EQ(copy->metaModifiers()->value(MetaModifier::speed), 2.0);
  EXPECT_EQ(copy->visibleMetaModifiers(), std::set{MetaModifier::speed});
  EXPECT_EQ(copy->fadeConfiguration()->items(), cue->fadeConfiguration()->items());
  EXPECT_NE(copy->fadeConfiguration(), cue->fadeConfiguration());

  // A map that lacks a node leaves it out; UUIDs kept on request.
  CuePresetNodesMap map;
  CopyOptions options{{std::string(kCopyOptionCuePresetNodesMap), platform::AnyValue(map)},
                      {std::string(kCopyOptionKeepUUIDs), true}};
  auto mapped = Cue::makeCopy(*cue, options);
  EXPECT_EQ(mapped->contents().size(), 1u);
  EXPECT_EQ(mapped->uuid(), cue->uuid());

  // A throwaway copy remembers the active state without controllers.
  outputController(*cue).setActive(true, 1.0, std::nullopt);
  auto throwaway = Cue::makeCopy(*cue, {{std::string(kCopyOptionThrowawayObjects), true},
                                        {std::string(kCopyOptionKeepActiveFlags), true}});
  EXPECT_TRUE(throwaway->isActive());
  EXPECT_FALSE(throwaway->controllerForOutput());
}

TEST_F(CueTest, InBlindModeTheSpeedWidgetReachesOnlyThePreview) {
  environment.presets.documentEnvironment.session->blind = true;
  auto cue = cueInProject();
  ASSERT_NE(cue->controllerForOutput(), cue->controllerForPreview());
  auto& calls = environment.cueLog().calls;
  calls.clear();
  cue->setActiveSpeedModifiers({Modifier::sequenceSpeed});
  EXPECT_EQ(calls, (std::vector<std::string>{" updateActiveModifiers", " applyModifierValues 1"}));
  calls.clear();
  cue->setVisibleMetaModifiers({MetaModifier::intensity});
  EXPECT_EQ(calls.size(), 4u);  // both controllers: modifiers, then all sixteen values
}

TEST_F(CueTest, AttachingTheCueReparentsItsControllersAndFollowsTheDocument) {
  auto cue = Cue::make();
  int documentChanges = 0;
  auto observation =
      cue->observe("document", platform::ObservingOptions::none, [&](const auto&) { ++documentChanges; });
  EXPECT_EQ(cue->document(), nullptr);
  auto node = cueInProject(cue)->node();
  EXPECT_EQ(cue->document(), project.document);
  EXPECT_GE(documentChanges, 1);
  EXPECT_EQ(cue->orphanPresetsGroup()->document(), project.document);
  EXPECT_EQ(cue->parentOutputable(), std::static_pointer_cast<Outputable>(widget));
  EXPECT_EQ(outputController(*cue).parentController(), widget->controllerForOutput());
  EXPECT_EQ(cue->undoManager(), project.document->undoManager());

  node->setCue(nullptr);
  EXPECT_EQ(cue->document(), nullptr);
  EXPECT_EQ(outputController(*cue).parentController(), nullptr);
  EXPECT_EQ(cue->orphanPresetsGroup()->document(), nullptr);
}

TEST_F(CueTest, TheSpeedControlMigrationEndsByTheOwner) {
  const struct {
    const char* name;
    bool migrated;
    double speed;
    bool keepsSpeedVisible;
  } rows[]{
      {"cuelist, speed 1: the widget goes", true, 1.0, false},
      {"cuelist, speed 0.5: the widget stays", true, 0.5, true},
      {"not migrated: nothing ever changes", false, 1.0, true},
  };
  for (const auto& row : rows) {
    // An old cue of a cuelist, read from an archive without meta modifiers.
    auto sequence = Sequence::make();
    project.document->presetList()->rootPresetGroup()->insertChildNode(sequence, 0);
    auto original = Cue::make();
    original->setContents({sequence});
    auto record = std::make_shared<RawRecord>(std::vector<std::pair<std::string, RawRecord::Entry>>{
        {"UUID", platform::ArchiveValue(platform::UUID::random())},
        {"presets", platform::ArchiveValue(platform::ArchiveValue::Array{platform::ArchiveValue(sequence)})},
        {"speed", platform::ArchiveValue(row.speed)}});
    if (!row.migrated)
      record->entries.push_back(
          {"metaModifiers", platform::ArchiveValue(platform::ArchiveValue::Dictionary{{"speed", 1.0}})});
    auto data = archiveRecord(record, "ZQCue");
    auto cue = platform::KeyedUnarchiver::unarchivedObjectOfClass<Cue>(data);
    ASSERT_TRUE(cue && *cue) << row.name;
    EXPECT_EQ((*cue)->didMigrateSpeedControl(), row.migrated) << row.name;
    cueInProject(*cue);
    (*cue)->migrateSpeedControl();
    EXPECT_EQ((*cue)->visibleMetaModifiers().contains(MetaModifier::speed), row.keepsSpeedVisible)
        << row.name;
  }
}

}  // namespace
