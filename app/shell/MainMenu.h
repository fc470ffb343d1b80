#pragma once

// The main menu: one model holding every menu of the menu bar (the
// application menu, File, Edit, View, Layout, Insert, Fixture, Preset, Live,
// Window, Help) with their items, tags, actions and key equivalents. The
// actions are answered along the responder chain by the controllers that own
// them; an item whose handler has not arrived yet finds nobody and shows
// disabled.
//
// MainMenuController is the delegate of the main menu and of the menus
// whose contents depend on what has focus: it gives the items their
// pictures, retitles Cut, Copy and Paste for the focused controller, fills
// the Insert menu from the focused provider, reveals the console-output item
// of the Help menu while Option is held and resolves the Ctrl+N family of
// key equivalents to the cuelist or the preset list.
//
//   auto menu = makeMainMenu();
//   MainMenuController controller(*menu);   // outlives the menu's use
//   application.setMainMenu(menu);
//
// Main thread only.

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Menu.h"

#include <QtWidgets/QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tarnovel {

class MainWindowService;

// Tags of the main menu's items that code looks for.
namespace MainMenuTag {
inline constexpr std::int64_t lampOn = 100;
inline constexpr std::int64_t lampOff = 101;
inline constexpr std::int64_t selectProperty = 106;
inline constexpr std::int64_t fixtureFeatures = 107;
inline constexpr std::int64_t addEffect = 109;
inline constexpr std::int64_t beamSelection = 110;
inline constexpr std::int64_t fixtureCommands = 116;
inline constexpr std::int64_t dmxMonitorOfSelection = 150;
inline constexpr std::int64_t singleWindow = 210;
inline constexpr std::int64_t dualWindow = 211;
inline constexpr std::int64_t zoom = 219;
inline constexpr std::int64_t zoomIn = 220;
inline constexpr std::int64_t zoomOut = 221;
inline constexpr std::int64_t zoomToFit = 222;
inline constexpr std::int64_t secondNewPreset = 301;
inline constexpr std::int64_t consoleOutput = 900;
}  // namespace MainMenuTag

// A focused controller that fills the Insert menu (the stage, a control
// panel): it adds its items to the emptied menu.
class InsertMenuProvider {
 public:
  virtual ~InsertMenuProvider() = default;
  virtual void populateInsertMenu(platform::ui::Menu& menu) = 0;
};

// A focused controller that renames the Edit menu's Cut, Copy and Paste;
// none keeps the standard title.
class ZQCopyPasteMenuItemsCustomization {
 public:
  virtual ~ZQCopyPasteMenuItemsCustomization() = default;
  virtual std::optional<std::string> customTitleForCutMenuItem() const { return std::nullopt; }
  virtual std::optional<std::string> customTitleForCopyMenuItem() const { return std::nullopt; }
  virtual std::optional<std::string> customTitleForPasteMenuItem() const { return std::nullopt; }
};

// The cuelist widget, as the target of the cue actions a key equivalent
// sends (the widget implements it when it lands).
class CuelistMenuTarget {
 public:
  virtual ~CuelistMenuTarget() = default;
};

std::shared_ptr<platform::ui::Menu> makeMainMenu();

// The items that open the stage's menus (fixture features, beam selection,
// commands) are enabled by the controller itself: it is their target, and
// answers their validation with what it found when their menu updated.
class MainMenuController final : public platform::ui::MenuDelegate, public platform::ui::Responder {
 public:
  // Becomes the delegate of the main menu and of its Edit, Insert, Fixture
  // and Help menus, and sets up the items' pictures.
  explicit MainMenuController(platform::ui::Menu& mainMenu);
  ~MainMenuController() override;
  MainMenuController(const MainMenuController&) = delete;
  MainMenuController& operator=(const MainMenuController&) = delete;

  void menuNeedsUpdate(platform::ui::Menu& menu) override;
  void menuWillOpen(platform::ui::Menu& menu) override;
  void menuDidClose(platform::ui::Menu& menu) override;
  bool menuHasKeyEquivalent(platform::ui::Menu& menu, const platform::ui::Event& event,
                            platform::ui::Responder*& target, std::string& action) override;

  std::optional<bool> validateUserInterfaceItem(platform::ui::UserInterfaceItem& item) override;

  platform::ui::Menu* editMenu() const { return submenu(editMenuItem_); }
  platform::ui::Menu* insertMenu() const { return submenu(insertMenuItem_); }
  platform::ui::Menu* fixtureMenu() const { return submenu(fixtureMenuItem_); }
  platform::ui::Menu* helpMenu() const { return submenu(helpMenuItem_); }
  platform::ui::MenuItem* consoleOutputMenuItem() const { return consoleOutputMenuItem_.lock().get(); }

 private:
  static platform::ui::Menu* submenu(const std::weak_ptr<platform::ui::MenuItem>& item);
  void setUpMenuItemImages();
  void updateEditMenu(platform::ui::Menu& menu);
  void updateFixtureMenu(platform::ui::Menu& menu, MainWindowService& mainWindow);
  void updateInsertMenu(platform::ui::Menu& menu);
  void updateConsoleOutputMenuItem();
  void setStageItemEnabled(platform::ui::MenuItem& item, bool enabled);

  platform::ui::Menu& mainMenu_;
  std::weak_ptr<platform::ui::MenuItem> editMenuItem_;
  std::weak_ptr<platform::ui::MenuItem> insertMenuItem_;
  std::weak_ptr<platform::ui::MenuItem> fixtureMenuItem_;
  std::weak_ptr<platform::ui::MenuItem> helpMenuItem_;
  std::weak_ptr<platform::ui::MenuItem> consoleOutputMenuItem_;
  std::shared_ptr<platform::RunLoopTimer> consoleOutputMenuItemTimer_;
  std::map<std::int64_t, bool> stageItemsEnabled_;
};

}  // namespace tarnovel
