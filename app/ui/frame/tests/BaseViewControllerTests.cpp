// The base view controller: its pane switches, its commands and their
// validation, layout mode, and what it does about events elsewhere.

#include "FPStorage/Effect.h"
#include "FPStorage/PersistentFPStore.h"
#include "app/document/CurrentProject.h"
#include "app/document/Document.h"
#include "app/document/ServiceSlot.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/playback/PresetServices.h"
#include "app/playback/PresetVariants.h"
#include "app/ui/frame/BaseViewController.h"
#include "app/ui/frame/tests/FrameTestSupport.h"
#include "platform/ui/Menu.h"
#include "tests/ui/Screenshots.h"
#include "tests/ui/UiTest.h"

#include <atomic>
#include <thread>

namespace tarnovel {
namespace base_view_controller_tests {

using namespace frame_test_support;
using platform::ui::MenuItem;

class RecordingLock final : public AppLock {
 public:
  bool isLocked() const override { return locked; }
  void tryUnlock(std::function<void()> successHandler) override {
    ++asked;
    if (!locked)
      successHandler();
    else
      pending.push_back(std::move(successHandler));
  }
  void unlock() {
    locked = false;
    auto handlers = std::move(pending);
    for (auto& handler : handlers) handler();
  }
  bool locked = false;
  int asked = 0;
  std::vector<std::function<void()>> pending;
};

// A sender of a command, as a toolbar button or a key equivalent would be.
class Sender final : public platform::ui::UserInterfaceItem {
 public:
  Sender(std::string action, std::int64_t tag = 0) : action_(std::move(action)), tag_(tag) {}
  std::string action() const override { return action_; }
  std::int64_t tag() const override { return tag_; }

 private:
  std::string action_;
  std::int64_t tag_;
};

class BaseViewControllerTests : public BaseViewFixture {
 protected:
  void TearDown() override { setCurrentProject(nullptr); }

  void perform(const std::string& action, std::int64_t tag = 0) {
    Sender sender(action, tag);
    controller->performAction(action, &sender);
    processEvents();
  }
  bool enabled(const std::string& action, std::int64_t tag = 0) {
    Sender sender(action, tag);
    return controller->validateUserInterfaceItem(sender).value_or(true);
  }
  std::shared_ptr<MenuItem> validatedMenuItem(const std::string& action, std::int64_t tag = 0) {
    auto item = MenuItem::make("Item", action);
    item->setTag(tag);
    lastMenuItemEnabled = controller->validateUserInterfaceItem(*item).value_or(true);
    return item;
  }
  int count(std::string_view name) {
    return static_cast<int>(std::count(posted.begin(), posted.end(), std::string(name)));
  }
  platform::NotificationObserver recordAll() {
    return notifications().addObserver("", controller.get(),
                                       [this](const platform::Notification& n) { posted.push_back(n.name); });
  }

  std::shared_ptr<RecordingLock> lock = std::make_shared<RecordingLock>();
  ScopedService<AppLock> lockSlot{lock};
  // A project needs its services; its detached presets are the real ones.
  test::DocumentTestEnvironment environment;
  ScopedService<PresetFactory> presetClasses{std::make_shared<PresetVariantsFactory>()};
  std::vector<std::string> posted;
  bool lastMenuItemEnabled = false;
};

TEST_F(BaseViewControllerTests, PaneSwitchesAreStoredAnnouncedOnceAndIgnoredWhenUnchanged) {
  auto observer = recordAll();
  controller->setShowsPresetList(true);  // unchanged
  controller->setShowsPreview(true);
  controller->setShowsShortcuts(true);
  EXPECT_TRUE(posted.empty());
  EXPECT_FALSE(defaults().storedObjectForKey("PresetListVisible").has_value());

  panes.searchInPresetList = true;
  controller->setShowsPresetList(false);
  controller->setShowsPresetList(false);
  EXPECT_EQ(count(kPresetListDidShowOrHideNotification), 1);
  EXPECT_FALSE(defaults().boolForKey("PresetListVisible"));
  EXPECT_EQ(joined(panes.calls), "clearPresetListSelection resetSearch");
  EXPECT_EQ(joined(mainWindow.calls).find("collapseSearch") != std::string::npos, true);
  frameAfter(0.5);
  EXPECT_TRUE(controller->splitView()->isTopRightViewHidden());
  EXPECT_FALSE(test::writeScreenshot(window, "BaseView-preset-list-hidden").empty());

  controller->setShowsShortcuts(false);
  EXPECT_FALSE(defaults().boolForKey("ShortcutsVisible"));
  frameAfter(0.5);
  EXPECT_TRUE(controller->splitView()->isBottomRightViewHidden());
  controller->setShowsPresetList(true);
  frameAfter(0.5);
  EXPECT_FALSE(test::writeScreenshot(window, "BaseView-shortcuts-hidden").empty());
  EXPECT_EQ(count(kPresetListDidShowOrHideNotification), 2);
}

TEST_F(BaseViewControllerTests, TheLockKeepsThePresetListHiddenWhenThePreferenceSaysSo) {
  controller->setShowsPresetList(false);
  lock->locked = true;
  defaults().setBool("LocksDesignViewAndPresetList", true);
  auto observer = recordAll();
  controller->setShowsPresetList(true);
  EXPECT_FALSE(controller->showsPresetList());
  EXPECT_TRUE(posted.empty());
  EXPECT_FALSE(defaults().boolForKey("PresetListVisible"));
  // The command asks for the unlock, and runs once it is given.
  perform("togglePresetList:");
  EXPECT_EQ(lock->asked, 1);
  EXPECT_FALSE(controller->showsPresetList());
  lock->unlock();
  EXPECT_TRUE(controller->showsPresetList());
}

TEST_F(BaseViewControllerTests, HidingThePreviewMovesTheContextOffTheDesignTab) {
  struct Case {
    const char* name;
    ContextViewTab before;
    bool liveTabButton;
    ContextViewTab after;
  } cases[] = {
      {"design with live tab button", ContextViewTab::design, true, ContextViewTab::live},
      {"design without", ContextViewTab::design, false, ContextViewTab::empty},
      {"effect chooser goes to the stored tab", ContextViewTab::effectChooser, true,
       ContextViewTab::fixtureStorage},
      {"live stays", ContextViewTab::live, true, ContextViewTab::live},
  };
  defaults().setInteger("BaseViewSelectedTab", 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    controller->setShowsPreview(true);
    context.tab = c.before;
    context.liveTabButton = c.liveTabButton;
    stage.calls.clear();
    controller->setShowsPreview(false);
    EXPECT_EQ(context.tab, c.after);
    EXPECT_FALSE(context.designButtonEnabled);
    EXPECT_FALSE(defaults().boolForKey("PreviewVisible"));
    EXPECT_EQ(joined(stage.calls).substr(0, 8), "knockout");
  }
  frameAfter(0.5);
  // The bottom-left pane takes the full height; the stage gets no region.
  EXPECT_EQ(controller->bottomLeftPane()->geometry().top(), 0);
  EXPECT_TRUE(controller->splitView()->unobscuredRect().isEmpty());
  EXPECT_FALSE(stage.stageView->isVisible());
  EXPECT_FALSE(test::writeScreenshot(window, "BaseView-preview-hidden").empty());
  controller->setShowsPreview(true);
  EXPECT_TRUE(context.designButtonEnabled);
}

TEST_F(BaseViewControllerTests, CommandsDoTheirWorkOrBeep) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::string action;
    std::int64_t tag;
    int beeps;
    std::function<bool()> done;
  };
  const std::vector<Case> cases = {
      {"tab by tag", [] {}, "changeContextTab:", 2, 0, [&] { return context.tab == ContextViewTab::effect; }},
      {"no such tab", [] {}, "changeContextTab:", 9, 1,
       [&] { return context.tab == ContextViewTab::design; }},
      {"tab in layout mode", [&] { controller->setInLayoutMode(true, false); }, "changeContextTab:", 1, 1,
       [&] { return context.tab == ContextViewTab::empty; }},
      {"design tab shows the preview", [&] { controller->setShowsPreview(false); }, "changeContextTab:", 0, 0,
       [&] { return controller->showsPreview() && context.tab == ContextViewTab::design; }},
      {"live tab in dual-window mode", [&] { mainWindow.dualWindow = true; }, "changeContextTab:", 1, 0,
       [&] {
         return joined(mainWindow.calls).find("showLiveWindow") != std::string::npos &&
                context.tab == ContextViewTab::design;
       }},
      {"preview in dual-window mode", [&] { mainWindow.dualWindow = true; }, "togglePreview:", 0, 1,
       [&] { return controller->showsPreview(); }},
      {"preview", [] {}, "togglePreview:", 0, 0, [&] { return !controller->showsPreview(); }},
      {"preset list in layout mode", [&] { controller->setInLayoutMode(true, false); },
       "togglePresetList:", 0, 1, [&] { return controller->showsPresetList(); }},
      {"shortcuts", [] {}, "toggleShortcuts:", 0, 0, [&] { return !controller->showsShortcuts(); }},
      {"design edit mode", [] {}, "toggleDesignEditMode:", 0, 0, [&] { return panes.designEditing; }},
      {"live edit mode", [] {}, "toggleLiveEditMode:", 0, 0,
       [&] { return panes.liveEditing && joined(panes.calls) == "revealLiveView"; }},
      {"effect chooser without a selection", [&] { stage.fixtureSelection = false; }, "showEffectChooser:", 0,
       1, [&] { return context.tab == ContextViewTab::design; }},
      {"effect chooser", [&] { stage.openHUDs = {Feature::panTilt}; }, "showEffectChooser:", 0, 0,
       [&] { return context.tab == ContextViewTab::effectChooser && stage.openHUDs.empty(); }},
      {"effect chooser without the preview", [&] { controller->setShowsPreview(false); },
       "showEffectChooser:", 0, 1, [&] { return true; }},
      {"profile of nothing", [] {}, "editFixtureProfile:", 0, 1,
       [&] { return mainWindow.calls.size() <= 1; }},
      {"new preset from a button", [] {}, "newPresetOrCue:", 300, 1, [&] { return panes.calls.empty(); }},
      {"live pages", [] {}, "manageLivePages:", 0, 0,
       [&] { return joined(mainWindow.calls).find("showLivePagesPanel") != std::string::npos; }},
      {"spreading without an effect view", [] {}, "spreadDelayEvenly:", 0, 1, [] { return true; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    showController();
    context.tab = ContextViewTab::design;
    mainWindow.dualWindow = false;
    mainWindow.calls.clear();
    panes.calls.clear();
    panes.designEditing = panes.liveEditing = false;
    stage.fixtureSelection = true;
    stage.openHUDs.clear();
    c.setUp();
    beeper().reset();
    perform(c.action, c.tag);
    EXPECT_EQ(beeper().count(), c.beeps);
    EXPECT_TRUE(c.done());
  }

  // The creation commands go by their menu item's tag.
  for (auto [tag, expected] :
       {std::pair{300, "newPreset:"}, {403, "newCueGroup:"}, {304, "newPresetGroupFromSelection:"}}) {
    panes.calls.clear();
    auto item = MenuItem::make("New", tag == 300   ? "newPresetOrCue:"
                                      : tag == 403 ? "newGroup:"
                                                   : "newGroupFromSelection:");
    item->setTag(tag);
    controller->performAction(item->action(), item.get());
    EXPECT_EQ(joined(panes.calls), expected);
  }
  panes.cuelist = false;  // a live page without a cuelist: nothing, no beep
  beeper().reset();
  panes.calls.clear();
  auto item = MenuItem::make("New Cue Group", "newGroup:");
  item->setTag(403);
  controller->performAction("newGroup:", item.get());
  EXPECT_TRUE(panes.calls.empty());
  EXPECT_EQ(beeper().count(), 0);
}

TEST_F(BaseViewControllerTests, ValidationFollowsHUDsLayoutModeDualWindowAndTheIntro) {
  struct Case {
    const char* name;
    std::function<void()> setUp;
    std::vector<std::pair<std::string, bool>> enabled;
  };
  const std::vector<Case> cases = {
      {"plain",
       [] {},
       {{"togglePreview:", true},
        {"togglePresetList:", true},
        {"toggleShortcuts:", true},
        {"toggleLayoutMode:", true},
        {"toggleLiveEditMode:", true},
        {"showEffectChooser:", true}}},
      {"a HUD open",
       [&] { stage.openHUDs = {Feature::zoom}; },
       {{"togglePreview:", false},
        {"togglePresetList:", false},
        {"toggleShortcuts:", false},
        {"toggleLayoutMode:", true},
        {"toggleLiveEditMode:", false}}},
      {"layout mode",
       [&] { controller->setInLayoutMode(true, false); },
       {{"togglePreview:", false},
        {"togglePresetList:", false},
        {"toggleShortcuts:", true},
        {"toggleLiveEditMode:", false},
        {"showEffectChooser:", false}}},
      {"dual-window mode",
       [&] { mainWindow.dualWindow = true; },
       {{"togglePreview:", false}, {"togglePresetList:", true}}},
      {"an intro step",
       [&] { mainWindow.introStep = true; },
       {{"toggleLayoutMode:", false}, {"togglePreview:", true}}},
      {"no fixture selected", [&] { stage.fixtureSelection = false; }, {{"showEffectChooser:", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    controller->setInLayoutMode(false, false);
    mainWindow.dualWindow = mainWindow.introStep = false;
    stage.openHUDs.clear();
    stage.fixtureSelection = true;
    c.setUp();
    for (const auto& [action, expected] : c.enabled) EXPECT_EQ(enabled(action), expected) << action;
  }

  // Menu items: titles and check marks.
  controller->setInLayoutMode(false, false);
  EXPECT_EQ(validatedMenuItem("togglePreview:")->title(), "Hide Preview");
  controller->setShowsPreview(false);
  EXPECT_EQ(validatedMenuItem("togglePreview:")->title(), "Show Preview");
  context.tab = ContextViewTab::live;
  EXPECT_EQ(validatedMenuItem("changeContextTab:", 1)->state(), 1);
  EXPECT_EQ(validatedMenuItem("changeContextTab:", 0)->state(), 0);
  mainWindow.liveWindowKey = true;
  context.tab = ContextViewTab::design;
  EXPECT_EQ(validatedMenuItem("changeContextTab:", 1)->state(), 1);  // the live window is key
  validatedMenuItem("newPresetOrCue:", 999);
  EXPECT_FALSE(lastMenuItemEnabled);
  // The Edit button reads "Done" in layout mode.
  controller->setInLayoutMode(true, false);
  enabled("toggleLayoutMode:");
  EXPECT_TRUE(mainWindow.layoutButtonDone);
}

TEST_F(BaseViewControllerTests, LockedCommandsRunAgainAfterTheUnlock) {
  lock->locked = true;
  perform("toggleDesignEditMode:");
  perform("manageLivePages:");
  EXPECT_FALSE(panes.designEditing);
  EXPECT_EQ(lock->pending.size(), 2u);
  lock->unlock();
  EXPECT_TRUE(panes.designEditing);
  EXPECT_NE(joined(mainWindow.calls).find("showLivePagesPanel"), std::string::npos);
  // A failed unlock drops the command.
  lock->locked = true;
  perform("toggleLiveEditMode:");
  lock->pending.clear();
  EXPECT_FALSE(panes.liveEditing);
}

TEST_F(BaseViewControllerTests, LayoutModeQuietsTheBaseViewAndLeavingRebuildsFromTheArrangedStage) {
  auto project = Document::makeNewProject();
  setCurrentProject(project);
  auto observer = recordAll();
  project->updateChangeCountCleared();
  defaults().setInteger("BaseViewSelectedTab", 1);
  defaults().setBool("HighlightModeEnabled", true);
  output.blind = output.frozen = true;
  panes.designEditing = panes.liveEditing = true;
  controller->setShowsPresetList(false);
  frameAfter(0.5);
  context.tab = ContextViewTab::effectChooser;

  perform("toggleLayoutMode:");
  perform("toggleLayoutMode:");  // during the preparatory step
  EXPECT_EQ(beeper().count(), 1);
  EXPECT_FALSE(controller->isInLayoutMode());
  frameAfter(0.3);
  EXPECT_TRUE(controller->isInLayoutMode());
  EXPECT_FALSE(output.blind || output.frozen || panes.designEditing || panes.liveEditing);
  EXPECT_EQ(context.tab, ContextViewTab::empty);
  EXPECT_EQ(count(kLayoutModeChangedNotification), 1);
  frameAfter(0.5);
  EXPECT_TRUE(stage.highlight);  // from the preference, once the stage's icons have faded
  EXPECT_FALSE(controller->splitView()->isTopRightViewHidden());  // the layout tools show
  EXPECT_FALSE(test::writeScreenshot(window, "BaseView-layout-mode").empty());
  controller->setInLayoutMode(true, true);  // unchanged: nothing
  EXPECT_EQ(count(kLayoutModeChangedNotification), 1);

  output.blind = true;
  project->undoManager()->registerUndo(this, [] {});
  ASSERT_TRUE(project->undoManager()->canUndo());
  const int resets = environment.session->resets;
  perform("toggleLayoutMode:");
  frameAfter(0.3);
  EXPECT_FALSE(controller->isInLayoutMode());
  EXPECT_EQ(environment.session->resets, resets + 1);  // the output rebuilt from the arranged stage
  EXPECT_FALSE(output.blind);                          // ended again, not restored
  EXPECT_FALSE(project->undoManager()->canUndo());
  EXPECT_GT(project->changeCount(), 0);
  EXPECT_FALSE(stage.highlight);
  EXPECT_EQ(context.tab, ContextViewTab::live);  // the stored tab
  frameAfter(0.5);
  EXPECT_TRUE(controller->splitView()->isTopRightViewHidden());
}

TEST_F(BaseViewControllerTests, ANewProjectOrScreenResetsTheContextAndTheLockEndsLayoutMode) {
  defaults().setInteger("BaseViewSelectedTab", 7);  // names no tab: the current one stays
  for (const char* name : {"currentDocumentWillChange", "mainWindowDisplayModeDidChange"}) {
    SCOPED_TRACE(name);
    controller->setEditedEffect(MutableEffect::make(EffectClass::pattern, Feature::intensity, {}));
    context.tab = ContextViewTab::effectChooser;
    defaults().setInteger("BaseViewSelectedTab", 2);
    notifications().post(name);
    EXPECT_EQ(controller->editedEffect(), nullptr);
    EXPECT_EQ(context.tab, ContextViewTab::effect);
  }

  auto project = Document::makeNewProject();
  setCurrentProject(project);
  auto overrides = OverridesPreset::current();
  ASSERT_NE(overrides, nullptr);
  auto store = overrides->fpStore();
  ASSERT_NE(store, nullptr);
  store->addEffect(MutableEffect::make(EffectClass::pattern, Feature::intensity, {}),
                   EffectExtent::allBeamsOfFixtures({platform::UUID::random()}));
  ASSERT_FALSE(store->effects().empty());
  mainWindow.undo.registerUndo(this, [] {});

  // Without the preference: layout mode ends, the history goes, the overrides stay.
  controller->setInLayoutMode(true, false);
  lock->locked = true;
  project->updateChangeCountCleared();
  notifications().post("bouncerDidLock");
  frameAfter(0.5);
  EXPECT_FALSE(controller->isInLayoutMode());
  EXPECT_FALSE(mainWindow.undo.canUndo());
  EXPECT_GT(project->changeCount(), 0);
  EXPECT_FALSE(store->effects().empty());

  // With it: off the design tab, the first HUD closed, no overrides left.
  defaults().setBool("LocksDesignViewAndPresetList", true);
  context.tab = ContextViewTab::design;
  context.liveTabButton = false;
  stage.openHUDs = {Feature::panTilt, Feature::zoom};
  notifications().post("bouncerDidLock");
  EXPECT_EQ(context.tab, ContextViewTab::empty);
  EXPECT_EQ(stage.openHUDs, std::vector<Feature>{Feature::zoom});
  EXPECT_TRUE(store->effects().empty());
}

TEST_F(BaseViewControllerTests, HUDPreferencesClickHooksAndShowHideHooks) {
  stage.openHUDs = {Feature::panTilt, Feature::zoom};
  defaults().setBool("EnablePositionHUD", true);
  defaults().setBool("EnableFocusZoomIrisHUDs", true);
  defaults().setBool("EnableFocusZoomIrisHUDs", false);
  EXPECT_EQ(stage.openHUDs, std::vector<Feature>{Feature::panTilt});
  EXPECT_TRUE(controller->isHUDEnabled(Feature::panTilt));
  EXPECT_FALSE(controller->isHUDEnabled(Feature::intensity));

  const auto down = platform::ui::Event::make(platform::ui::EventType::leftMouseDown);
  stage.hudClosesOnClickOutside = false;  // the HUD's hook declines: the click goes on
  EXPECT_FALSE(controller->handleMouseDown(down, stage.stageView));
  EXPECT_EQ(stage.openHUDs.size(), 1u);
  stage.hudClosesOnClickOutside = true;
  EXPECT_TRUE(controller->handleMouseDown(down, stage.stageView));
  EXPECT_TRUE(stage.openHUDs.empty());

  output.blind = output.frozen = true;
  panes.liveEditing = true;
  context.calls.clear();
  controller->viewWillHide();
  controller->viewDidHide();
  controller->viewWillShow();
  controller->viewDidShow();
  EXPECT_FALSE(output.blind || output.frozen || panes.liveEditing);
  EXPECT_EQ(joined(context.calls), "willHide backgroundTimer didHide willShow backgroundTimer didShow");
}

}  // namespace base_view_controller_tests
}  // namespace tarnovel

namespace tarnovel {
namespace base_view_controller_tests {

TEST_F(BaseViewControllerTests, TheEffectChooserOpensAtAFeatureOrOnlyScrollsWhenShown) {
  auto item = MenuItem::make("Pan/Tilt Effects", "showEffectChooser:");
  item->setRepresentedObject(platform::PropertyValue(Feature::panTilt.stringValue()));
  const std::string panTilt = Feature::panTilt.stringValue();
  EXPECT_TRUE(controller->validateUserInterfaceItem(*item).value_or(false));
  auto gobo = MenuItem::make("Gobo Effects", "showEffectChooser:");
  gobo->setRepresentedObject(platform::PropertyValue(Feature::goboWheel0.stringValue()));
  EXPECT_FALSE(controller->validateUserInterfaceItem(*gobo).value_or(true));  // no fixture takes one

  context.calls.clear();
  controller->performAction("showEffectChooser:", item.get());
  EXPECT_EQ(context.tab, ContextViewTab::effectChooser);
  EXPECT_EQ(joined(context.calls), "tab 3 templates " + panTilt + " scroll " + panTilt);
  // A gallery without the feature goes back to its start.
  context.tab = ContextViewTab::design;
  context.galleryHasFeature = false;
  context.calls.clear();
  controller->performAction("showEffectChooser:", item.get());
  EXPECT_EQ(joined(context.calls), "tab 3 templates " + panTilt + " scroll " + panTilt + " origin");
  // Already shown: only an animated scroll, and only on the template tab.
  context.calls.clear();
  controller->performAction("showEffectChooser:", item.get());
  EXPECT_EQ(joined(context.calls), "scroll " + panTilt + " animated");
  context.chooserOnTemplates = false;
  context.calls.clear();
  controller->performAction("showEffectChooser:", item.get());
  EXPECT_TRUE(context.calls.empty());
}

TEST_F(BaseViewControllerTests, LoadingRestoresTheStoredTabAndALayoutChangeMovesTheHUDs) {
  defaults().setInteger("BaseViewSelectedTab", 9);  // names no tab: the current one stays
  context.tab = ContextViewTab::live;
  showController();
  EXPECT_EQ(context.tab, ContextViewTab::live);
  defaults().setInteger("BaseViewSelectedTab", 2);
  showController();
  EXPECT_EQ(context.tab, ContextViewTab::effect);

  int adjustments = 0;
  auto observer = notifications().addObserver(std::string(kHUDsAdjustmentNotification),
                                              static_cast<const void*>(stage.stageView),
                                              [&](const platform::Notification&) { ++adjustments; });
  controller->splitView()->setBottomHeight(360, false);
  EXPECT_EQ(adjustments, 1);
  EXPECT_EQ(stage.visibleArea, QRectF(0, 0, 1200 - 300, 800 - 360));
}

TEST_F(BaseViewControllerTests, TheSearchFieldOpensSelectsAndCloses) {
  perform("focusSearchField:");
  EXPECT_TRUE(mainWindow.searchExpanded);
  perform("focusSearchField:");  // open, not being edited: its text is selected
  EXPECT_EQ(mainWindow.calls.back(), "selectSearchText");
  mainWindow.searchEditing = true;
  perform("focusSearchField:");
  EXPECT_FALSE(mainWindow.searchExpanded);
  EXPECT_EQ(panes.calls.back(), "resetSearch");
  mainWindow.searchItem = false;  // no search item in the toolbar
  beeper().reset();
  perform("focusSearchField:");
  EXPECT_EQ(beeper().count(), 1);
}

TEST_F(BaseViewControllerTests, ThePulsePreflightAdvancesTheStageOnTheMainQueueAndAlwaysCompletes) {
  auto preflight = controller->preflightCallback();
  std::atomic<int> completions{0};
  std::thread pulse([&] { preflight(12.5, [&] { ++completions; }); });
  pulse.join();
  EXPECT_EQ(completions, 0);  // waits for the main queue
  processEvents();
  scheduler().runUntilIdle();
  EXPECT_EQ(stage.advancedTo, std::vector<double>{12.5});
  EXPECT_EQ(completions, 1);
  // Without the controller the completion runs at once, on the pulse's thread.
  controller.reset();
  std::thread late([&] { preflight(13, [&] { ++completions; }); });
  late.join();
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(stage.advancedTo.size(), 1u);
}

// The main window as the dispatcher sees it, with the base view controller.
class DispatchingMainWindow final : public ZQActionDispatcherMainWindow {
 public:
  explicit DispatchingMainWindow(BaseViewController& base) : base_(base) {}
  platform::ui::Responder* responder() override { return &self; }
  int displayMode() const override { return mode; }
  ZQActionDispatcherBaseView* baseViewController() override { return &base_; }
  platform::ui::Responder* setupViewController() override { return &setup; }
  int mode = ZQActionDispatcherMainWindow::kBaseViewDisplayMode;
  platform::ui::Responder self, setup;

 private:
  BaseViewController& base_;
};

TEST_F(BaseViewControllerTests, TheDispatcherBringsTheToolbarsCommandToTheBaseView) {
  platform::ui::Responder stageController, presetList, liveView;
  showController(&stageController, &presetList, &liveView);
  DispatchingMainWindow main(*controller);
  ZQActionDispatcher dispatcher("MainWindow", &main);
  dispatcher.mainWindowDidLoad();
  Sender button("togglePresetList:");
  dispatcher.performAction("togglePresetList:", &button);
  EXPECT_FALSE(controller->showsPresetList());
  // On another screen the base view's commands beep.
  main.mode = ZQActionDispatcherMainWindow::kSetupViewDisplayMode;
  beeper().reset();
  dispatcher.performAction("togglePresetList:", &button);
  EXPECT_EQ(beeper().count(), 1);
  EXPECT_FALSE(controller->showsPresetList());
}

TEST_F(BaseViewControllerTests, TheRightColumnFollowsTheIntroLayoutModeAndTheSwitch) {
  controller->setShowsPresetList(false);
  frameAfter(0.5);
  EXPECT_TRUE(controller->splitView()->isTopRightViewHidden());
  mainWindow.introStep = true;  // during a step only the step decides
  mainWindow.introWantsPane = true;
  controller->updateRightPaneVisibility(true);
  EXPECT_FALSE(controller->splitView()->isTopRightViewHidden());
  mainWindow.introWantsPane = false;
  controller->setInLayoutMode(true, false);
  controller->updateRightPaneVisibility(true);
  EXPECT_TRUE(controller->splitView()->isTopRightViewHidden());
  mainWindow.introStep = false;
  controller->updateRightPaneVisibility(true);
  EXPECT_FALSE(controller->splitView()->isTopRightViewHidden());  // layout mode shows it

  // On another screen the column changes without animation.
  controller->setInLayoutMode(false, false);
  mainWindow.mode = 3;
  controller->setShowsPresetList(true);
  EXPECT_TRUE(controller->topRightPane()->isVisible());
  EXPECT_EQ(controller->topRightPane()->geometry().left(), 1200 - 300);  // in place at once

  // The toolbar's invisible splitter keeps its divider where the column begins.
  auto* invisible = controller->invisibleSplitViewForToolbar();
  ASSERT_NE(invisible, nullptr);
  EXPECT_FALSE(invisible->isVisible());
  EXPECT_TRUE(invisible->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(invisible->dividerPosition(0), 1200 - 300);
  controller->splitView()->setRightWidth(400, false);
  EXPECT_EQ(invisible->dividerPosition(0), 1200 - 400);
  controller->setShowsPresetList(false);
  EXPECT_EQ(invisible->dividerPosition(0),
            1200 - invisible->handleWidth());  // at the edge, the divider inside
}

}  // namespace base_view_controller_tests
}  // namespace tarnovel
