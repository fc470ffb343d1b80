// The main menu's controller: the Edit and Insert menus follow the focused
// controllers, the fixture items follow the stage, the console-output item
// follows Option while the Help menu is open, and the Ctrl+N family reaches
// the cuelist or the preset list.

#include "app/shell/MainMenu.h"
#include "app/shell/tests/ShellFixture.h"

#include "platform/ui/Event.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using namespace tarnovel;
using namespace tarnovel::test;
using platform::ui::Menu;
using platform::ui::MenuItem;
using platform::ui::ModifierFlags;

namespace main_menu_tests {

// A focused controller: customises Cut and Paste, fills the Insert menu.
class FocusedController final : public platform::ui::Responder,
                                public InsertMenuProvider,
                                public ZQCopyPasteMenuItemsCustomization {
 public:
  void populateInsertMenu(Menu& menu) override {
    menu.addItem(MenuItem::make("Shape", "insertShape:"));
    menu.addItem(MenuItem::make("Text", "insertText:"));
  }
  std::optional<std::string> customTitleForCutMenuItem() const override { return "Cut Fixtures"; }
  std::optional<std::string> customTitleForPasteMenuItem() const override { return "Paste Fixtures"; }
};

// Takes the actions it is given and records them.
class ActionTaker : public platform::ui::Responder {
 public:
  ActionTaker(std::vector<std::string>& log, std::string name, std::initializer_list<const char*> actions) {
    for (const char* action : actions)
      registerAction(action, [&log, name, action](platform::ui::UserInterfaceItem*) {
        log.push_back(name + " " + action);
      });
  }
};

class CuelistWidget final : public ActionTaker, public CuelistMenuTarget {
 public:
  using ActionTaker::ActionTaker;
};

class MainMenuTests : public ShellTest {
 public:
  MainMenuTests() : menu(makeMainMenu()), controller(*menu) {
    application().setMainMenu(menu);
    launch();
    window().mode = DisplayMode::baseView;
    mainWindow()->makeKeyAndOrderFront();
    processEvents();
    calls().clear();
  }
  ~MainMenuTests() override {
    if (mainWindow() != nullptr) mainWindow()->setNextResponder(nullptr);
    application().setMainMenu(nullptr);
  }
  RecordingMainWindow& window() { return *provider().mainWindow; }
  platform::ui::Window* mainWindow() { return window().window(); }
  // Puts the responder into the key window's chain, right after the window.
  void focus(platform::ui::Responder* responder) {
    mainWindow()->makeFirstResponder(nullptr);
    mainWindow()->setNextResponder(responder);
  }
  bool keyEquivalent(const char* characters, std::uint64_t flags) {
    platform::ui::Event event = platform::ui::Event::make(platform::ui::EventType::keyDown, {flags});
    event.characters = characters;
    event.charactersIgnoringModifiers = characters;
    return menu->performKeyEquivalent(event);
  }

  std::shared_ptr<Menu> menu;
  MainMenuController controller;
  std::vector<std::string> performed;
};

TEST_F(MainMenuTests, EditMenuTitlesComeFromTheFocusedCustomisation) {
  Menu& edit = *controller.editMenu();
  edit.update();
  EXPECT_EQ(edit.itemWithAction("cut:")->title(), "Cut");
  EXPECT_EQ(edit.itemWithAction("paste:")->title(), "Paste");

  FocusedController focused;
  focus(&focused);
  edit.update();
  EXPECT_EQ(edit.itemWithAction("cut:")->title(), "Cut Fixtures");
  EXPECT_EQ(edit.itemWithAction("copy:")->title(), "Copy") << "no custom title keeps the standard one";
  EXPECT_EQ(edit.itemWithAction("paste:")->title(), "Paste Fixtures");

  focus(nullptr);
  edit.update();
  EXPECT_EQ(edit.itemWithAction("cut:")->title(), "Cut");
}

TEST_F(MainMenuTests, InsertMenuComesFromTheFirstProviderOrSaysThereIsNothing) {
  Menu& insert = *controller.insertMenu();
  insert.update();
  ASSERT_EQ(insert.numberOfItems(), 1u);
  EXPECT_EQ(insert.itemAtIndex(0)->title(), "Nothing to Insert");
  EXPECT_FALSE(insert.itemAtIndex(0)->isEnabled());

  FocusedController focused;
  focus(&focused);
  insert.update();
  ASSERT_EQ(insert.numberOfItems(), 2u);
  EXPECT_EQ(insert.itemAtIndex(0)->title(), "Shape");

  focus(nullptr);
  insert.update();
  EXPECT_EQ(insert.numberOfItems(), 1u) << "rebuilt on every update";
}

TEST_F(MainMenuTests, FixtureFeaturesNeedTheFocusedStageAndExactlyOneFixture) {
  Menu& edit = *controller.editMenu();
  struct Case {
    const char* name;
    std::vector<std::int64_t> selected;
    std::vector<std::int64_t> withBeams;
    bool stageFocused;
    bool layoutMode;
    std::optional<std::int64_t> chosen;
  };
  const Case cases[] = {
      {"one fixture", {7}, {}, true, false, 7},
      {"one of two has beams", {7, 8}, {8}, true, false, 8},
      {"both have beams", {7, 8}, {7, 8}, true, false, std::nullopt},
      {"none has beams", {7, 8}, {}, true, false, std::nullopt},
      {"stage not focused", {7}, {}, false, false, std::nullopt},
      {"layout mode", {7}, {}, true, true, std::nullopt},
      {"nothing selected", {}, {}, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    window().selectedFixtures = c.selected;
    window().fixturesWithSelectedBeams = c.withBeams;
    window().stageFocused = c.stageFocused;
    window().layoutMode = c.layoutMode;
    calls().clear();
    edit.update();
    auto features = edit.itemWithTag(MainMenuTag::fixtureFeatures);
    EXPECT_EQ(features->isEnabled(), c.chosen.has_value()) << c.name;
    if (c.chosen)
      EXPECT_EQ(calls(), (CallLog{"mainWindow.updateFixtureFeaturesMenu " + std::to_string(*c.chosen)}))
          << c.name;
    else
      EXPECT_TRUE(calls().empty()) << c.name;
  }
}

TEST_F(MainMenuTests, FixtureMenuStageItemsOnlyWhileTheStageIsShown) {
  Menu& fixture = *controller.fixtureMenu();
  window().selectedFixtures = {3};
  controller.menuWillOpen(fixture);
  auto beams = fixture.itemWithTag(MainMenuTag::beamSelection);
  auto commands = fixture.itemWithTag(MainMenuTag::fixtureCommands);
  EXPECT_TRUE(beams->isEnabled());
  EXPECT_TRUE(commands->isEnabled());
  auto panel = beams->submenu()->itemWithAction("showBeamSelectionPanel:");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->keyEquivalentDisplayText(), "Ctrl+Alt+B");

  for (DisplayMode mode : {DisplayMode::setupView, DisplayMode::welcomeView}) {
    window().mode = mode;
    controller.menuWillOpen(fixture);
    EXPECT_FALSE(beams->isEnabled()) << stringValue(mode);
    EXPECT_FALSE(commands->isEnabled()) << stringValue(mode);
  }
}

TEST_F(MainMenuTests, CtrlNMakesACueForAFocusedCuelistAndAPresetOtherwise) {
  ActionTaker presetList(performed, "presets",
                         {"newPreset:", "newPresetGroup:", "newPresetGroupFromSelection:"});
  window().presetList = &presetList;
  EXPECT_TRUE(keyEquivalent("n", ModifierFlags::command));
  EXPECT_TRUE(keyEquivalent("N", ModifierFlags::command | ModifierFlags::shift));
  EXPECT_TRUE(keyEquivalent("N", ModifierFlags::command | ModifierFlags::shift | ModifierFlags::option));

  CuelistWidget cuelist(performed, "cuelist", {"newCue:", "newCueGroup:", "newCueGroupFromSelection:"});
  focus(&cuelist);
  EXPECT_TRUE(keyEquivalent("n", ModifierFlags::command));
  EXPECT_TRUE(keyEquivalent("N", ModifierFlags::command | ModifierFlags::shift));
  EXPECT_TRUE(keyEquivalent("N", ModifierFlags::command | ModifierFlags::shift | ModifierFlags::option));
  EXPECT_EQ(performed,
            (std::vector<std::string>{
                "presets newPreset:", "presets newPresetGroup:", "presets newPresetGroupFromSelection:",
                "cuelist newCue:", "cuelist newCueGroup:", "cuelist newCueGroupFromSelection:"}));

  // Something else that takes the cue action is no cuelist.
  ActionTaker impostor(performed, "impostor", {"newCue:"});
  focus(&impostor);
  performed.clear();
  EXPECT_TRUE(keyEquivalent("n", ModifierFlags::command));
  EXPECT_EQ(performed, (std::vector<std::string>{"presets newPreset:"}));

  // The setup screen keeps its own keys.
  window().mode = DisplayMode::setupView;
  platform::ui::Responder* target = nullptr;
  std::string action;
  platform::ui::Event event =
      platform::ui::Event::make(platform::ui::EventType::keyDown, {ModifierFlags::command});
  event.charactersIgnoringModifiers = "n";
  EXPECT_FALSE(controller.menuHasKeyEquivalent(*menu, event, target, action));
}

TEST_F(MainMenuTests, CtrlAltBOpensTheBeamSelectionPanel) {
  platform::ui::Responder* target = nullptr;
  std::string action;
  platform::ui::Event event = platform::ui::Event::make(platform::ui::EventType::keyDown,
                                                        {ModifierFlags::command | ModifierFlags::option});
  event.charactersIgnoringModifiers = "b";
  EXPECT_TRUE(controller.menuHasKeyEquivalent(*menu, event, target, action));
  EXPECT_EQ(action, "showBeamSelectionPanel:");
  EXPECT_EQ(target, nullptr);
  event.modifierFlags = {ModifierFlags::command};
  EXPECT_FALSE(controller.menuHasKeyEquivalent(*menu, event, target, action));
}

TEST_F(MainMenuTests, ConsoleOutputItemFollowsOptionWithinATenthWhileTheHelpMenuIsOpen) {
  Menu& help = *controller.helpMenu();
  MenuItem* console = controller.consoleOutputMenuItem();
  ASSERT_NE(console, nullptr);
  keyboard().modifierFlags = ModifierFlags::option;
  {
    platform::ui::EventTrackingScope tracking;
    controller.menuWillOpen(help);
    EXPECT_FALSE(console->isHidden()) << "Option held when the menu opens shows it at once";
    keyboard().modifierFlags = 0;
    advance(0.1);
    EXPECT_TRUE(console->isHidden());
    keyboard().modifierFlags = ModifierFlags::option;
    advance(0.05);
    EXPECT_TRUE(console->isHidden());
    advance(0.05);
    EXPECT_FALSE(console->isHidden());
    controller.menuDidClose(help);
  }
  keyboard().modifierFlags = 0;
  advance(0.2);
  EXPECT_FALSE(console->isHidden()) << "no refresh once the menu has closed";
}

}  // namespace main_menu_tests
