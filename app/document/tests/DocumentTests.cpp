#include "app/document/tests/support/DocumentTestSupport.h"

#include "app/document/BindingsStore.h"
#include "app/document/CurrentProject.h"
#include "app/document/DMXFixture.h"
#include "app/document/DetachedPresetsStore.h"
#include "app/document/Document.h"
#include "app/document/FixedOutputable.h"
#include "app/document/FixturesStore.h"
#include "app/document/PresetList.h"
#include "app/document/Universe.h"
#include "app/document/UserMovementPathsStore.h"
#include "platform/defaults/Defaults.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;
namespace Files = BuiltInFixtureProfiles;

namespace {

class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() { clearDefaults(); }
  ~DocumentTest() override { clearDefaults(); }
  static void clearDefaults() {
    for (const char* key : {"RestoreStateAtStartup", "ApplicationTerminatedPeacefully", "MasterIntensity"})
      platform::Defaults::standard().removeObjectForKey(key);
  }
  DocumentTestEnvironment environment;
};

struct Shell : DocumentShellServices {
  bool didFinishRestoringWindows() const override { return restored; }
  void synchronizeWindowTitleWithDocumentName() override { ++titleRefreshes; }
  bool restored = false;
  int titleRefreshes = 0;
};

}  // namespace

TEST_F(DocumentTest, ANewProjectHasEverythingAUserStartsWith) {
  auto project = Document::makeNewProject();
  ASSERT_EQ(project->universes()->allUniverses().size(), 1u);
  auto universe = project->universes()->allDMXUniverses().at(0);
  EXPECT_EQ(universe->index(), 1);
  EXPECT_EQ(universe->direction, 1);
  EXPECT_EQ(universe->refreshRate, 40);
  EXPECT_EQ(universe->priority, 100);
  EXPECT_EQ(universe->document(), project);
  ASSERT_TRUE(project->stage());
  EXPECT_EQ(project->stage()->document(), project);
  EXPECT_EQ(project->presetList()->rootPresetGroup()->name(), "Root Preset Group");
  EXPECT_EQ(project->presetList()->rootPresetGroup()->document(), project);
  ASSERT_EQ(project->liveArea()->controlPanels().size(), 1u);
  EXPECT_EQ(project->liveArea()->selectedControlPanel(), project->liveArea()->controlPanels()[0]);
  auto& detached = *project->detachedPresets();
  EXPECT_TRUE(detached.overridesPresetForOutput()->controllerForOutput()->isActive());
  EXPECT_FALSE(detached.overridesPresetForPreview()->controllerForOutput()->isActive());
  auto defaults = detached.defaultsPreset();
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->node().name(), "Defaults Preset");
  EXPECT_TRUE(defaults->controllerForOutput()->isActive());
  EXPECT_EQ(detached.detachedPresetNamed("Defaults Preset"), defaults);
  ASSERT_TRUE(project->bindings());
  EXPECT_EQ(project->bindings()->midiCategory()->document(), project);
  EXPECT_TRUE(project->panAnglesIncludeInversion());
  EXPECT_EQ(project->colorFavorites().size(), 9u);
  EXPECT_EQ(project->colorFavorites()[0], ExtendedComponentColor(ComponentColor::rgb(1, 1, 1)));
  EXPECT_FALSE(project->undoManager()->canUndo());  // making a project is no edit

  auto bare = Document::make();
  EXPECT_EQ(bare->stage(), nullptr);
  EXPECT_EQ(bare->bindings(), nullptr);
  EXPECT_FALSE(bare->panAnglesIncludeInversion());
  EXPECT_EQ(bare->defaultStageTextAlignment(), 2);
  EXPECT_EQ(bare->defaultStageTextColor(), platform::RGBAColor::white());
  EXPECT_EQ(Document::fallbackStageTextFont().pointSize, 24);
}

TEST_F(DocumentTest, TheDocumentsControllersAndTheUserMaster) {
  auto plain = Document::make();
  auto output = std::dynamic_pointer_cast<RecordingDocumentController>(plain->controllerForOutput());
  ASSERT_TRUE(output);
  EXPECT_EQ(plain->controllerForPreview(), output);
  EXPECT_TRUE(output->isActive());
  EXPECT_EQ(output->userMaster, 1.0);

  platform::Defaults::standard().setBool("RestoreStateAtStartup", true);
  platform::Defaults::standard().setDouble("MasterIntensity", 0.25);
  environment.session->blind = true;
  std::vector<platform::Notification> activeChanges;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "outputableObjectActiveStateDidChange", nullptr,
      [&](const auto& note) { activeChanges.push_back(note); });
  auto restored = Document::make();
  auto restoredOutput =
      std::dynamic_pointer_cast<RecordingDocumentController>(restored->controllerForOutput());
  auto restoredPreview =
      std::dynamic_pointer_cast<RecordingDocumentController>(restored->controllerForPreview());
  ASSERT_TRUE(restoredOutput && restoredPreview);
  EXPECT_NE(restoredOutput, restoredPreview);
  EXPECT_EQ(restoredOutput->userMaster, 0.25);
  EXPECT_EQ(restoredPreview->userMaster, 0.25);
  EXPECT_TRUE(activeChanges.empty());

  platform::Defaults::standard().setBool("RestoreStateAtStartup", false);
  auto unrestored =
      std::dynamic_pointer_cast<RecordingDocumentController>(Document::make()->controllerForOutput());
  EXPECT_EQ(unrestored->userMaster, 1.0);
}

TEST_F(DocumentTest, ColourFavouritesChangeWithUndo) {
  auto project = Document::makeNewProject();
  auto& undo = *project->undoManager();
  int posts = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      "documentColorFavoritesWillChange", project, [&](const auto&) { ++posts; });
  project->setColorFavorites(project->colorFavorites());
  endEvent(undo);
  EXPECT_EQ(posts, 0);
  EXPECT_FALSE(undo.canUndo());
  project->setColorFavorites({ExtendedComponentColor(ComponentColor::rgb(1, 0, 0))});
  endEvent(undo);
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(undo.undoActionName(), platform::localizedString("UndoAction-ColorFavorites"));
  undo.undo();
  EXPECT_EQ(project->colorFavorites().size(), 9u);
  EXPECT_EQ(project->colorFavoriteAtIndex(-1), nullptr);
  EXPECT_EQ(project->colorFavoriteAtIndex(9), nullptr);
  EXPECT_NE(project->colorFavoriteAtIndex(8), nullptr);

  // The design panes' undo names.
  project->setFeaturesDisplayOrder(std::vector<std::string>{"Color", "Intensity"});
  endEvent(undo);
  EXPECT_EQ(undo.undoActionName(), platform::localizedString("UndoAction-ReorderProperties"));
  project->setHiddenFeatures(std::set<std::string>{"Fog"});
  endEvent(undo);
  EXPECT_EQ(undo.undoActionName(), platform::localizedString("UndoAction-ShowHideProperty"));
}

TEST_F(DocumentTest, StageSnapshotsTravelAsPNGData) {
  auto project = Document::make();
  EXPECT_EQ(project->stageSnapshotDataForSaving(), std::nullopt);
  QImage picture(8, 4, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  project->setStageSnapshotImage(std::make_shared<const QImage>(picture));
  auto data = project->stageSnapshotDataForSaving();
  ASSERT_TRUE(data);
  // The same image again keeps the data.
  project->setStageSnapshotImage(std::make_shared<const QImage>(picture));
  EXPECT_EQ(project->stageSnapshotDataForSaving(), data);

  auto reader = Document::make();
  reader->setStageSnapshotData(data);
  auto image = reader->stageSnapshotImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), QSize(8, 4));
  EXPECT_EQ(reader->stageSnapshotImage(), image);  // made once

  // An image that cannot be written gives no data and says so.
  auto broken = Document::make();
  broken->setStageSnapshotImage(std::make_shared<const QImage>());
  platform::LogCapture log;
  EXPECT_EQ(broken->stageSnapshotDataForSaving(), std::nullopt);
  EXPECT_TRUE(log.contains("ERROR: Failed to create data from stage snapshot image"));
}

TEST_F(DocumentTest, RestoringStateAfterLaunchFollowsTheSettings) {
  struct Case {
    std::string what;
    bool restoredWindows;
    std::optional<bool> terminatedPeacefully;
    bool restoreAtStartup;
    bool withSavedOverrides;
    bool normalPath;
  };
  const std::vector<Case> cases{
      {"a normal end", false, true, false, true, true},
      {"an abnormal end", false, false, false, true, false},
      {"an abnormal end without a setting", false, std::nullopt, false, true, false},
      {"restore at start-up after a normal end", false, true, true, true, false},
      {"a project opened after window restoration", true, false, false, true, true},
      {"restoration finished but restore at start-up", true, true, true, true, false},
      {"the overrides path without saved overrides", false, false, false, false, false},
  };
  for (const auto& test : cases) {
    auto shell = std::make_shared<Shell>();
    shell->restored = test.restoredWindows;
    ScopedService<DocumentShellServices> installed(shell);
    auto& defaults = platform::Defaults::standard();
    if (test.terminatedPeacefully)
      defaults.setBool("ApplicationTerminatedPeacefully", *test.terminatedPeacefully);
    else
      defaults.removeObjectForKey("ApplicationTerminatedPeacefully");
    defaults.setBool("RestoreStateAtStartup", test.restoreAtStartup);

    auto project = Document::makeNewProject();
    auto page = std::static_pointer_cast<TestLivePage>(project->liveArea()->controlPanels()[0]);
    auto cue = page->addCuelist()->rootCueGroup();
    auto node = ZQTreeNode::make<ZQCueNode>();
    node->setCue(TestCue::make("Listed"));
    cue->insertChildNode(node, 0);
    auto preset = StandInPreset::make(true);
    preset->setName("In list");
    project->presetList()->rootPresetGroup()->insertChildNode(preset, 0);
    const auto fixture = platform::UUID::random();
    if (test.withSavedOverrides) {
      auto saved = StandInPreset::make(true);
      saved->fpStore()->matchFixtures({fixture});
      saved->fpStore()->container(fixture)->setDefined(true, Feature::intensity);
      project->detachedPresets()->setSavedOverridesPreset(saved);
    }
    endEvent(*project->undoManager());
    environment.log().calls.clear();
    environment.clock->time = 77;
    const auto steps = project->undoManager()->undoCount();

    project->restoreStateAfterLaunch();
    endEvent(*project->undoManager());
    EXPECT_EQ(project->undoManager()->undoCount(), steps) << test.what;
    auto cueOff = environment.log().callsOf("Listed", "setActive");
    ASSERT_EQ(cueOff.size(), 1u) << test.what;
    EXPECT_FALSE(cueOff[0].active);
    EXPECT_EQ(cueOff[0].time, 77);
    EXPECT_EQ(page->startupActivations.size(), test.normalPath ? 1u : 0u) << test.what;
    EXPECT_EQ(environment.log().callsOf("In list", "setActive").size(), test.normalPath ? 1u : 0u)
        << test.what;
    auto overrides = project->detachedPresets()->overridesPresetInForce()->fpStore();
    const bool restoredOverrides = overrides->container(fixture) != nullptr;
    EXPECT_EQ(restoredOverrides, !test.normalPath && test.withSavedOverrides) << test.what;
  }
}

TEST_F(DocumentTest, TheOutputablesAreVisitedInTheirOrder) {
  auto project = Document::makeNewProject();
  auto root = project->presetList()->rootPresetGroup();
  auto group = ZQTreeNode::make<ZQPresetGroup>();
  group->setName("Group");
  auto inGroup = StandInPreset::make();
  inGroup->setName("Preset in group");
  auto sequence = StandInSequence::make();
  sequence->setName("Sequence");
  auto inSequence = StandInPreset::make();
  inSequence->setName("Preset in sequence");
  root->insertChildNode(group, 0);
  group->insertChildNode(inGroup, 0);
  root->insertChildNode(sequence, 1);
  sequence->insertChildNode(inSequence, 0);

  auto page = std::static_pointer_cast<TestLivePage>(project->liveArea()->controlPanels()[0]);
  page->setName("Page");
  auto own = StandInPreset::make();
  own->setName("Own preset");
  page->addButton(TestCue::make("Button 1", own));
  page->addButton(TestCue::make("Button 2"));
  auto cuelistRoot = page->addCuelist()->rootCueGroup();
  for (const char* name : {"C1", "C2", "C3"}) {
    auto node = ZQTreeNode::make<ZQCueNode>();
    node->setCue(TestCue::make(name));
    cuelistRoot->insertChildNode(node, cuelistRoot->childNodes().size());
  }

  std::vector<std::string> order;
  project->enumerateOutputables([&](Outputable& outputable, bool&) { order.push_back(labelOf(outputable)); });
  EXPECT_EQ(order, (std::vector<std::string>{
                       "document", "Preset in group", "Sequence", "Preset in sequence", "live area", "Page",
                       "cuelist", "Button 1", "Own preset", "Button 2", "C1", "C2", "C3", "Defaults Preset",
                       "Overrides Preset (Output)", "Overrides Preset (Preview)", "fallback"}));

  int visits = 0;
  project->enumerateOutputables([&](Outputable&, bool& stop) { stop = ++visits == 3; });
  EXPECT_EQ(visits, 3);
  std::vector<std::string> presets;
  project->enumerateAllPresets(
      [&](PresetInterface& preset, bool&) { presets.push_back(preset.node().name()); });
  EXPECT_EQ(presets, (std::vector<std::string>{"Preset in group", "Preset in sequence", "Own preset",
                                               "Defaults Preset", "Overrides Preset (Output)",
                                               "Overrides Preset (Preview)"}));
  int presetVisits = 0;
  project->enumerateAllPresets([&](PresetInterface&, bool& stop) { stop = ++presetVisits == 1; });
  EXPECT_EQ(presetVisits, 1);
}

TEST_F(DocumentTest, FreezingReachesEveryControllerOnceAtOneTime) {
  auto project = Document::makeNewProject();
  auto preset = StandInPreset::make();
  preset->setName("P");
  project->presetList()->rootPresetGroup()->insertChildNode(preset, 0);
  environment.log().calls.clear();
  project->freezeOutputControllers(12.5);
  std::map<std::string, int> frozen;
  for (const auto& call : environment.log().calls) {
    EXPECT_EQ(call.call, "freeze");
    EXPECT_EQ(call.time, 12.5);
    ++frozen[call.outputable];
  }
  EXPECT_EQ(frozen["P"], 1);  // one controller serves output and preview
  EXPECT_EQ(frozen["document"], 1);
  EXPECT_EQ(frozen["fallback"], 1);
  const std::size_t frozenControllers = environment.log().calls.size();
  environment.log().calls.clear();
  project->unfreezeOutputControllers(13);
  EXPECT_EQ(environment.log().calls.size(), frozenControllers);
  for (const auto& call : environment.log().calls) {
    EXPECT_EQ(call.call, "unfreeze");
    EXPECT_EQ(call.time, 13);
  }

  // An outputable without a preview controller is not frozen at all.
  preset->setControllerForPreview(nullptr);
  environment.log().calls.clear();
  project->freezeOutputControllers(14);
  EXPECT_TRUE(environment.log().callsOf("P", "freeze").empty());
}

TEST_F(DocumentTest, BlindModeResetsSetUpAndHandOverPreviewControllers) {
  auto project = Document::makeNewProject();
  auto page = std::static_pointer_cast<TestLivePage>(project->liveArea()->controlPanels()[0]);
  auto cue = TestCue::make("Cue");
  page->addButton(cue);
  cue->controllerForOutput()->setActive(true, 30, std::nullopt);

  // A reset into blind mode: a fresh preview controller for every outputable,
  // which takes over its output controller's state.
  project->setUpPreviewControllers(true);
  project->resetOutputControllers(true);
  int separate = 0;
  project->enumerateOutputables([&](Outputable& outputable, bool&) {
    EXPECT_NE(outputable.controllerForPreview(), outputable.controllerForOutput()) << labelOf(outputable);
    ++separate;
  });
  EXPECT_GT(separate, 5);
  auto preview = std::static_pointer_cast<RecordingController>(cue->controllerForPreview());
  EXPECT_TRUE(preview->isActive());
  EXPECT_EQ(preview->activationTime(), 30);
  EXPECT_EQ(preview->adoptedFrom, cue->controllerForOutput().get());

  // Back out of blind mode: every separate preview controller is detached and
  // the output controller serves both again.
  environment.log().calls.clear();
  project->setUpPreviewControllers(false);
  project->resetOutputControllers(false);
  project->enumerateOutputables([&](Outputable& outputable, bool&) {
    EXPECT_EQ(outputable.controllerForPreview(), outputable.controllerForOutput()) << labelOf(outputable);
  });
  EXPECT_EQ(environment.log().callsOf("Cue", "detach").size(), 1u);
  EXPECT_TRUE(environment.log().callsOf("Cue", "adoptState").empty());
}

TEST_F(DocumentTest, OverridesLoseWhatTheFixturesCannotPlay) {
  auto project = Document::makeNewProject();
  std::vector<UniversePatchingDescriptor> patch = project->universePatchingDescriptors(true);
  std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors = {
      newDMXFixture(Files::kDimmer, "Dim", 0)};
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(applyPatch(*project, patch, ancestry));
  auto fixture = project->fixtures()->allFixtures()[0];
  SpecBuilder specs;
  specs.build(*project);
  auto overrides = project->detachedPresets()->overridesPresetInForce()->fpStore();
  auto container = overrides->container(fixture->uuid());
  container->setDefined(true, Feature::intensity);
  container->setDefined(true, Feature::panTilt);
  project->removeUnsupportedOverrideValues();
  EXPECT_TRUE(container->featureIsDefined(Feature::intensity));
  EXPECT_FALSE(container->featureIsDefined(Feature::panTilt));
}

TEST_F(DocumentTest, ADragOfLimitsAndAStoreEditEachUndoInOneStep) {
  auto project = Document::makeNewProject();
  std::vector<UniversePatchingDescriptor> patch = project->universePatchingDescriptors(true);
  std::get<DMXUniversePatchingDescriptor>(patch[0]).dmxFixturePatchingDescriptors = {
      newDMXFixture(Files::kMovingHead, "Spot", 0)};
  FixtureAncestryTable ancestry;
  ASSERT_TRUE(applyPatch(*project, patch, ancestry));
  auto fixture = project->fixtures()->allFixtures()[0];
  SpecBuilder specs;
  specs.build(*project);
  auto& undo = *project->undoManager();
  endEvent(undo);
  undo.removeAllActions();
  auto overrides = project->detachedPresets()->overridesPresetInForce()->fpStore();
  auto container = overrides->container(fixture->uuid());
  container->setDefined(true, Feature::focus);
  endEvent(undo);

  // The user interface wraps each drag in one undo group; the events of the
  // drag change the same values again and again.
  auto drag = [&](double from, double to) {
    undo.beginUndoGrouping();
    for (double value = from; value <= to; value += 1) {
      fixture->setPanUpperLimit(value);
      container->node(FPCNodeSelector::fixture).setFocusPayload(FocusPayload{value / 100});
    }
    undo.endUndoGrouping();
  };
  drag(10, 20);
  drag(30, 40);
  EXPECT_EQ(fixture->panUpperLimit(), 40);
  undo.undo();
  EXPECT_EQ(fixture->panUpperLimit(), 20);
  EXPECT_DOUBLE_EQ(container->node(FPCNodeSelector::fixture).focusPayload().focus, 0.20);
  undo.undo();
  EXPECT_TRUE(std::isnan(fixture->panUpperLimit()));
  EXPECT_DOUBLE_EQ(container->node(FPCNodeSelector::fixture).focusPayload().focus, 0);
  undo.redo();
  EXPECT_EQ(fixture->panUpperLimit(), 20);
  EXPECT_DOUBLE_EQ(container->node(FPCNodeSelector::fixture).focusPayload().focus, 0.20);
}

TEST_F(DocumentTest, TheCheckpointEndsEveryCoalescingWindow) {
  auto project = Document::makeNewProject();
  auto sequence = StandInSequence::make();
  project->presetList()->rootPresetGroup()->insertChildNode(sequence, 0);
  auto page = std::static_pointer_cast<TestLivePage>(project->liveArea()->controlPanels()[0]);
  auto cue = TestCue::make("Cue");
  page->addButton(cue);
  project->undoManagerCheckpoint();
  EXPECT_EQ(sequence->coalescingEnds, 1);
  EXPECT_EQ(cue->coalescingEnds, 1);
  // An undo group's end is one, and so are undo and redo.
  auto& undo = *project->undoManager();
  undo.beginUndoGrouping();
  project->setHiddenFeatures(std::set<std::string>{"Fog"});
  undo.endUndoGrouping();
  EXPECT_GE(sequence->coalescingEnds, 2);
  const int beforeUndo = sequence->coalescingEnds;
  undo.undo();
  EXPECT_GE(sequence->coalescingEnds, beforeUndo + 2);
}

TEST_F(DocumentTest, OldProjectsLoseTheirEmptyUnpatchedOutputUniverses) {
  auto build = [&](std::optional<std::string> version,
                   std::vector<std::tuple<bool, std::int64_t, std::int64_t>> universes) {
    auto project = Document::makeNewProject();
    project->setCreatorVersion(std::move(version));
    UniversesStore::Universes list;
    std::vector<std::shared_ptr<DMXFixture>> fixtures;
    std::int64_t index = 1;
    for (const auto& [patched, direction, plugIn] : universes) {
      auto universe = DMXUniverse::initWithUUID(platform::UUID::random());
      universe->setIndex(index++);
      universe->direction = direction;
      universe->plugInID = plugIn;
      if (patched) {
        auto fixture = DMXFixture::initWithPatchingDescriptor(newDMXFixture(Files::kDimmer, "F", 0));
        fixture->setUniverseUUID(universe->uuid());
        fixture->setDMXUniverse(universe);
        universe->setDMXFixtures({fixture});
        fixtures.push_back(fixture);
      }
      list.push_back(universe);
    }
    project->universes()->setAllUniverses(list);
    EXPECT_TRUE(project->fixtures()->setFixtures({fixtures.begin(), fixtures.end()},
                                                 {builtInProfile(Files::kDimmer)}, {}, {}));
    project->removeUnusedDMXUniverses();
    std::vector<std::int64_t> kept;
    for (const auto& universe : project->universes()->allDMXUniverses()) kept.push_back(universe->index());
    return kept;
  };
  EXPECT_EQ(build("3.6.2", {{false, 1, 0}, {true, 1, 0}, {false, 0, 0}}), (std::vector<std::int64_t>{2, 3}));
  EXPECT_EQ(build("3.6.2", {{false, 1, 0}}), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(build("3.6.2", {{false, 1, 5}, {true, 1, 0}}), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(build("3.7", {{false, 1, 0}, {true, 1, 0}}), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(build("3.10", {{false, 1, 0}, {true, 1, 0}}), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(build(std::nullopt, {{false, 1, 0}, {true, 1, 0}}), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(DocumentTest, TheReadErrorAndTheWindowTitle) {
  const auto error = Document::projectReadError();
  EXPECT_EQ(error.domain, "ZQErrorDomain");
  EXPECT_EQ(error.code, 2000);
  EXPECT_EQ(error.userInfo.at("NSLocalizedRecoverySuggestion"),
            platform::localizedString("ProjectReadErrorDescription"));

  // Work queued by earlier tests (their saves moved files too) runs first.
  platform::Scheduler::real().mainRunLoop().runUntilIdle();
  auto shell = std::make_shared<Shell>();
  ScopedService<DocumentShellServices> installed(shell);
  auto project = Document::make();
  project->fileURLDidChange();
  EXPECT_EQ(shell->titleRefreshes, 0);  // after the current turn of the main loop
  platform::Scheduler::real().mainRunLoop().runUntilIdle();
  EXPECT_EQ(shell->titleRefreshes, 1);
}

TEST_F(DocumentTest, ClosingTheCurrentProjectBringsTheCurtainDown) {
  struct Curtain : OutputCurtainService {
    void curtainDown() override { ++downs; }
    int downs = 0;
  };
  auto curtain = std::make_shared<Curtain>();
  ScopedService<OutputCurtainService> installed(curtain);
  auto current = Document::make();
  auto other = Document::make();
  setCurrentProject(current);
  other->close();
  EXPECT_EQ(curtain->downs, 0);
  current->close();
  EXPECT_EQ(curtain->downs, 1);
  setCurrentProject(nullptr);
}
