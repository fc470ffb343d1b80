// The action dispatcher with recording controllers: which controller gets
// which action, enabling by screen, layout mode and the preset list, the
// beep for a hidden screen, and the table's one build.

#include "app/ui/controls/tests/ControlsTestSupport.h"
#include "app/ui/support/ZQActionDispatcher.h"
#include "tests/ui/UiTest.h"

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

using platform::ui::Responder;

class DispatchedItem final : public platform::ui::UserInterfaceItem {
 public:
  explicit DispatchedItem(std::string action) : action_(std::move(action)) {}
  std::string action() const override { return action_; }

 private:
  std::string action_;
};

// A controller that takes the actions and may refuse one in its own validation.
class RecordingController final : public Responder {
 public:
  explicit RecordingController(std::vector<std::string> actions) {
    for (const std::string& action : actions)
      registerAction(action,
                     [this, action](platform::ui::UserInterfaceItem*) { received.push_back(action); });
  }
  std::optional<bool> validateUserInterfaceItem(platform::ui::UserInterfaceItem& item) override {
    if (item.action() == refused) return false;
    return std::nullopt;
  }
  std::vector<std::string> received;
  std::string refused;
};

class FakeBaseView final : public ZQActionDispatcherBaseView {
 public:
  Responder* responder() override { return &self; }
  Responder* stageViewController() override { return stage; }
  Responder* presetListController() override { return presetList; }
  Responder* liveViewController() override { return liveView; }
  bool showsPresetList() const override { return presetListShown; }
  bool isInLayoutMode() const override { return layoutMode; }

  RecordingController self{{"togglePresetList:", "manageLivePages:"}};
  RecordingController stageController{{"alignItems:", "distributeItems:", "selectAll:", "toggleBlindMode:"}};
  RecordingController presetListController_{{"newPreset:", "searchFieldAction:"}};
  RecordingController liveViewController_{{"arrangeItems:", "goToCue:"}};
  Responder* stage = &stageController;
  Responder* presetList = &presetListController_;
  Responder* liveView = &liveViewController_;
  bool presetListShown = true;
  bool layoutMode = false;
};

class FakeMainWindow final : public ZQActionDispatcherMainWindow {
 public:
  Responder* responder() override { return &self; }
  int displayMode() const override { return mode; }
  ZQActionDispatcherBaseView* baseViewController() override { return base; }
  Responder* setupViewController() override { return setup; }

  RecordingController self{{"manageFixtures:"}};
  RecordingController setupController{{"exportPatching:", "importPatching:", "printPatching:"}};
  FakeBaseView baseView;
  ZQActionDispatcherBaseView* base = &baseView;
  Responder* setup = &setupController;
  int mode = kBaseViewDisplayMode;
};

class ActionDispatcherTests : public test::UiTest {
 protected:
  bool enabled(const std::string& action) {
    DispatchedItem item(action);
    return dispatcher.validateUserInterfaceItem(item).value_or(true);
  }
  FakeMainWindow main;
  ZQActionDispatcher dispatcher{"MainWindow", &main};
};

TEST_F(ActionDispatcherTests, BeforeTheTableNothingIsClaimedAndEverythingIsEnabled) {
  EXPECT_FALSE(dispatcher.respondsToAction("alignItems:"));
  EXPECT_EQ(dispatcher.targetForForwardedAction("alignItems:"), nullptr);
  EXPECT_TRUE(enabled("alignItems:"));
  EXPECT_EQ(dispatcher.responderDescription(), "<ZQActionDispatcher name=\"MainWindow\">");
}

TEST_F(ActionDispatcherTests, EachActionGoesToItsController) {
  dispatcher.mainWindowDidLoad();
  EXPECT_EQ(dispatcher.forwardingTableSize(), 95u);
  struct Case {
    const char* action;
    RecordingController* target;
  };
  FakeBaseView& base = main.baseView;
  for (const Case& c :
       {Case{"manageFixtures:", &main.self}, Case{"togglePresetList:", &base.self},
        Case{"alignItems:", &base.stageController}, Case{"distributeItems:", &base.stageController},
        Case{"arrangeItems:", &base.liveViewController_},
        Case{"searchFieldAction:", &base.presetListController_},
        Case{"printPatching:", &main.setupController}}) {
    SCOPED_TRACE(c.action);
    EXPECT_EQ(dispatcher.targetForForwardedAction(c.action), c.target);
    EXPECT_TRUE(dispatcher.respondsToAction(c.action));
    main.mode = c.target == &main.setupController ? FakeMainWindow::kSetupViewDisplayMode
                                                  : FakeMainWindow::kBaseViewDisplayMode;
    EXPECT_TRUE(dispatcher.tryToPerform(c.action, nullptr));
    ASSERT_FALSE(c.target->received.empty());
    EXPECT_EQ(c.target->received.back(), c.action);
  }
  // Not in the table: not claimed.
  EXPECT_FALSE(dispatcher.respondsToAction("copy:"));
  EXPECT_EQ(beeper().count(), 0);
}

TEST_F(ActionDispatcherTests, EnablingFollowsTheScreenLayoutModeAndThePresetList) {
  dispatcher.mainWindowDidLoad();
  const std::vector<std::string> probes = {
      "manageFixtures:",    "togglePresetList:", "alignItems:",    "newPreset:",
      "searchFieldAction:", "arrangeItems:",     "exportPatching:"};
  const auto enabledSet = [&] {
    std::vector<std::string> on;
    for (const auto& action : probes)
      if (enabled(action)) on.push_back(action);
    return on;
  };
  using Set = std::vector<std::string>;
  EXPECT_EQ(enabledSet(), (Set{"manageFixtures:", "togglePresetList:", "alignItems:", "newPreset:",
                               "searchFieldAction:", "arrangeItems:"}));
  main.baseView.layoutMode = true;
  EXPECT_EQ(enabledSet(), (Set{"manageFixtures:", "togglePresetList:", "alignItems:"}));
  main.baseView.layoutMode = false;
  main.baseView.presetListShown = false;
  EXPECT_EQ(enabledSet(), (Set{"manageFixtures:", "togglePresetList:", "alignItems:", "arrangeItems:"}));
  main.mode = FakeMainWindow::kSetupViewDisplayMode;
  EXPECT_EQ(enabledSet(), (Set{"manageFixtures:", "exportPatching:"}));
  for (int mode : {0, 1, 4}) {  // welcome, device finder and the others
    main.mode = mode;
    EXPECT_EQ(enabledSet(), (Set{"manageFixtures:"})) << mode;
  }

  // The controller's own answer counts once its screen is shown.
  main.mode = FakeMainWindow::kBaseViewDisplayMode;
  main.baseView.stageController.refused = "selectAll:";
  EXPECT_FALSE(enabled("selectAll:"));
  EXPECT_TRUE(enabled("toggleBlindMode:"));
}

TEST_F(ActionDispatcherTests, AnActionSentWhileItsScreenIsHiddenBeepsAndIsDropped) {
  dispatcher.mainWindowDidLoad();
  main.mode = FakeMainWindow::kSetupViewDisplayMode;
  EXPECT_TRUE(dispatcher.tryToPerform("toggleBlindMode:", nullptr));  // claimed: it goes no further
  EXPECT_EQ(beeper().count(), 1);
  EXPECT_TRUE(main.baseView.stageController.received.empty());
}

TEST_F(ActionDispatcherTests, TheTableIsBuiltOnce) {
  dispatcher.mainWindowDidLoad();
  RecordingController otherStage({"alignItems:"});
  main.baseView.stage = &otherStage;
  dispatcher.mainWindowDidLoad();
  EXPECT_EQ(dispatcher.targetForForwardedAction("alignItems:"), &main.baseView.stageController);
}

TEST(ActionDispatcherDeathTests, AMissingControllerStopsTheProgramNamingIt) {
  FakeMainWindow main;
  main.baseView.stage = nullptr;
  main.baseView.liveView = nullptr;
  ZQActionDispatcher dispatcher("MainWindow", &main);
  EXPECT_DEATH(dispatcher.mainWindowDidLoad(), "stageViewController");
  main.baseView.stage = &main.baseView.stageController;
  EXPECT_DEATH(dispatcher.mainWindowDidLoad(), "liveViewController");
}

}  // namespace
}  // namespace tarnovel
