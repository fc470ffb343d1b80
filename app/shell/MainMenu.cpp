#include "app/shell/MainMenu.h"

#include "app/shell/AppDelegate.h"
#include "app/shell/ShellServices.h"

#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Event.h"
#include "platform/ui/ImageCatalog.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtWidgets/QWidget>

#include <initializer_list>
#include <string_view>

namespace tarnovel {

using platform::localizedString;
using platform::ui::Menu;
using platform::ui::MenuItem;
using platform::ui::ModifierFlags;

namespace {

constexpr std::uint64_t kCommand = ModifierFlags::command;
constexpr std::uint64_t kShift = ModifierFlags::shift;
constexpr std::uint64_t kOption = ModifierFlags::option;
constexpr std::uint64_t kControl = ModifierFlags::control;

enum class Picture { none, symbol, named };

// One row of a menu: a separator when the key is empty.
struct Row {
  std::string_view key;
  std::string_view action = {};
  std::string_view keyEquivalent = {};
  std::uint64_t modifiers = kCommand;
  std::int64_t tag = 0;
  std::string_view image = {};
  Picture picture = Picture::none;
};

constexpr Row kSeparator{""};

// The action of the items opening the stage's menus: the controller is their
// target and decides whether they are enabled.
constexpr const char* kStageSubmenuAction = "openStageSubmenu:";

Row symbol(Row row, std::string_view name) {
  row.image = name;
  row.picture = Picture::symbol;
  return row;
}

Row named(Row row, std::string_view name) {
  row.image = name;
  row.picture = Picture::named;
  return row;
}

std::shared_ptr<MenuItem> makeItem(const Row& row) {
  if (row.key.empty()) return MenuItem::separator();
  auto item = MenuItem::make(localizedString(std::string(row.key)), std::string(row.action),
                             std::string(row.keyEquivalent));
  if (!row.keyEquivalent.empty()) item->setKeyEquivalentModifierMask(row.modifiers);
  item->setTag(row.tag);
  auto& catalogue = platform::ui::ImageCatalog::shared();
  if (row.picture == Picture::symbol) item->setImage(catalogue.symbol(row.image));
  if (row.picture == Picture::named) item->setImage(catalogue.named(row.image));
  return item;
}

std::shared_ptr<Menu> makeMenu(std::string_view titleKey, std::initializer_list<Row> rows) {
  auto menu = Menu::make(localizedString(std::string(titleKey)));
  for (const Row& row : rows) menu->addItem(makeItem(row));
  return menu;
}

// An item opening a submenu, with the item's own tag and picture.
std::shared_ptr<MenuItem> submenuItem(std::shared_ptr<Menu> submenu, std::int64_t tag = 0, QIcon image = {}) {
  auto item = MenuItem::withSubmenu(std::move(submenu));
  item->setTag(tag);
  if (!image.isNull()) item->setImage(std::move(image));
  return item;
}

QIcon symbolImage(std::string_view name) {
  return platform::ui::ImageCatalog::shared().symbol(name);
}

std::shared_ptr<Menu> makeApplicationMenu() {
  return makeMenu(
      "MainMenu-Application",
      {
          {"MainMenu-About", "showAboutPanel:"},
          symbol({"MainMenu-CheckForUpdates", "checkForUpdates:"}, "arrow.clockwise"),
          kSeparator,
          symbol({"MainMenu-Settings", "openPreferencesWindow:", ","}, "gear"),
          kSeparator,
          named({"MainMenu-ManageFixtures", "manageFixtures:"}, "Menu/ManageFixtures"),
          symbol({"MainMenu-ResetDMXOutput", "resetDMXOutput:"}, "arrow.trianglehead.counterclockwise"),
          {"MainMenu-ResetHueOutput", "resetHueOutput:"},
          kSeparator,
          symbol({"MenuItem-Lock", "lockOrUnlock:", "l", kCommand | kControl}, "lock"),
          {"MenuItem-RemoveLock", "removeLock:"},
          kSeparator,
          {"MainMenu-Quit", "terminate:", "q"},
      });
}

std::shared_ptr<Menu> makeFileMenu() {
  return makeMenu("MainMenu-File", {
                                       {"MainMenu-NewProject", "newDocument:", "n", kCommand | kControl},
                                       {"MainMenu-OpenProject", "openDocument:", "o"},
                                       kSeparator,
                                       {"MainMenu-Close", "performClose:", "w"},
                                       {"MainMenu-Save", "saveDocument:", "s"},
                                       {"MainMenu-SaveAs", "saveDocumentAs:", "S"},
                                       {"MainMenu-Revert", "revertDocumentToSaved:"},
                                   });
}

std::shared_ptr<Menu> makeEditMenu() {
  auto menu =
      makeMenu("MainMenu-Edit", {
                                    {"MainMenu-Undo", "undo:", "z"},
                                    {"MainMenu-Redo", "redo:", "Z"},
                                    kSeparator,
                                    {"Action-Cut", "cut:", "x"},
                                    {"Action-Copy", "copy:", "c"},
                                    {"Action-Paste", "paste:", "v"},
                                    {"MainMenu-Delete", "delete:"},
                                    {"MainMenu-SelectAll", "selectAll:", "a"},
                                    kSeparator,
                                    symbol({"MainMenu-Rename", "rename:"}, "pencil"),
                                    symbol({"MainMenu-Find", "focusSearchField:", "f"}, "magnifyingglass"),
                                    kSeparator,
                                });
  menu->addItem(
      submenuItem(Menu::make(localizedString("MainMenu-FixtureFeatures")), MainMenuTag::fixtureFeatures));
  return menu;
}

std::shared_ptr<Menu> makeViewMenu() {
  auto menu = makeMenu(
      "MainMenu-View",
      {
          symbol({"MainMenu-SingleWindow", "changeDualWindowMode:", {}, kCommand, MainMenuTag::singleWindow},
                 "macwindow"),
          symbol({"MainMenu-DualWindow", "changeDualWindowMode:", {}, kCommand, MainMenuTag::dualWindow},
                 "macwindow.on.rectangle"),
          kSeparator,
          symbol({"MainMenu-BlindMode", "toggleBlindMode:", "b", kCommand | kShift}, "eye.slash"),
          symbol({"MainMenu-CancelBlindMode", "cancelBlindMode:"}, "xmark"),
          symbol({"MainMenu-Freeze", "toggleFreeze:"}, "hand.raised"),
          kSeparator,
      });
  auto zoom = makeMenu(
      "MainMenu-Zoom",
      {
          symbol({"MainMenu-ZoomIn", "zoomIn:", "+", kCommand, MainMenuTag::zoomIn}, "plus.magnifyingglass"),
          symbol({"MainMenu-ZoomOut", "zoomOut:", "-", kCommand, MainMenuTag::zoomOut},
                 "minus.magnifyingglass"),
          symbol({"MainMenu-ZoomToFit", "zoomToFit:", "0", kCommand, MainMenuTag::zoomToFit},
                 "arrow.up.left.and.down.right.magnifyingglass"),
      });
  menu->addItem(submenuItem(zoom, MainMenuTag::zoom, symbolImage("plus.magnifyingglass")));
  menu->addItem(MenuItem::separator());
  menu->addItem(makeItem({"MainMenu-FullScreen", "toggleFullScreen:", "f", kCommand | kControl}));
  return menu;
}

std::shared_ptr<Menu> makeLayoutMenu() {
  constexpr std::string_view kFlipHorizontal =
      "arrow.trianglehead.left.and.right.righttriangle.left.righttriangle.right";
  constexpr std::string_view kFlipVertical =
      "arrow.trianglehead.up.and.down.righttriangle.up.righttriangle.down";
  auto menu =
      makeMenu("MainMenu-Layout",
               {
                   named({"MainMenu-ChangeDirection", "changeDirection:"}, "Menu/BeamDirection"),
                   named({"MainMenu-ChangeBeamColor", "changeBeamColor:"}, "Menu/BeamColor"),
                   kSeparator,
                   symbol({"MainMenu-FlipHorizontally", "flipItems:", {}, kCommand, 0}, kFlipHorizontal),
                   symbol({"MainMenu-FlipVertically", "flipItems:", {}, kCommand, 1}, kFlipVertical),
                   symbol({"MainMenu-GroupOrUngroup", "groupOrUngroup:", "g"}, "rectangle.dashed"),
                   named({"MainMenu-HighlightMode", "toggleHighlightMode:"}, "Toolbar/HighlightOff"),
                   kSeparator,
               });
  auto align = makeMenu("MainMenu-Align", {
                                              {"MainMenu-AlignLeft", "alignLeftEdges:"},
                                              {"MainMenu-AlignCenter", "alignHorizontalCenters:"},
                                              {"MainMenu-AlignRight", "alignRightEdges:"},
                                              {"MainMenu-AlignTop", "alignTopEdges:"},
                                              {"MainMenu-AlignMiddle", "alignVerticalCenters:"},
                                              {"MainMenu-AlignBottom", "alignBottomEdges:"},
                                          });
  menu->addItem(submenuItem(align, 0, symbolImage("align.horizontal.center")));
  auto distribute =
      makeMenu("MainMenu-Distribute", {
                                          {"MainMenu-DistributeHorizontally", "distributeHorizontally:"},
                                          {"MainMenu-DistributeVertically", "distributeVertically:"},
                                      });
  menu->addItem(submenuItem(distribute));
  auto order =
      makeMenu("MainMenu-Order",
               {
                   symbol({"MainMenu-BringForward", "bringForward:", "]", kCommand | kOption},
                          "square.2.layers.3d.top.filled"),
                   symbol({"MainMenu-BringToFront", "bringToFront:", "}", kCommand | kOption | kShift},
                          "square.3.layers.3d.top.filled"),
                   symbol({"MainMenu-SendBackward", "sendBackward:", "[", kCommand | kOption},
                          "square.2.layers.3d.bottom.filled"),
                   symbol({"MainMenu-SendToBack", "sendToBack:", "{", kCommand | kOption | kShift},
                          "square.3.layers.3d.bottom.filled"),
               });
  menu->addItem(submenuItem(order, 0, symbolImage("square.stack.3d.up.fill")));
  return menu;
}

std::shared_ptr<Menu> makeFixtureMenu() {
  auto menu = Menu::make(localizedString("MainMenu-Fixture"));
  auto lamp = makeMenu(
      "MainMenu-Lamp",
      {
          named({"MainMenu-LampOn", "lampOnOff:", {}, kCommand, MainMenuTag::lampOn}, "Menu/LampOn"),
          named({"MainMenu-LampOff", "lampOnOff:", {}, kCommand, MainMenuTag::lampOff}, "Menu/LampOff"),
      });
  menu->addItem(submenuItem(lamp));
  menu->addItem(makeItem(named({"MainMenu-ShowProperties", "showAdHocProperties:", "i", kCommand | kOption},
                               "Menu/ShowProperties")));
  menu->addItem(
      submenuItem(Menu::make(localizedString("MainMenu-SelectProperty")), MainMenuTag::selectProperty));
  menu->addItem(submenuItem(Menu::make(localizedString("MainMenu-AddEffect")), MainMenuTag::addEffect,
                            symbolImage("wand.and.sparkles")));
  menu->addItem(makeItem(symbol({"MainMenu-EffectChooser", "showEffectChooser:"}, "wand.and.sparkles")));
  menu->addItem(
      submenuItem(Menu::make(localizedString("MainMenu-BeamSelection")), MainMenuTag::beamSelection));
  menu->addItem(
      submenuItem(Menu::make(localizedString("MainMenu-FixtureCommands")), MainMenuTag::fixtureCommands));
  menu->addItem(MenuItem::separator());
  menu->addItem(makeItem(symbol({"MainMenu-ManageFixtures", "manageFixtures:"}, "arrow.up.right")));
  menu->addItem(
      makeItem(symbol({"MainMenu-EditFixtureProfile", "editFixtureProfile:"}, "document.badge.gearshape")));
  menu->addItem(makeItem(named({"MainMenu-DMXMonitorOfSelection",
                                "toggleDMXOutput:",
                                {},
                                kCommand,
                                MainMenuTag::dmxMonitorOfSelection},
                               "Menu/DMXOutput")));
  return menu;
}

std::shared_ptr<Menu> makePresetMenu() {
  return makeMenu(
      "MainMenu-Preset",
      {
          named({"MainMenu-NewPreset", "newPresetOrCue:", "n"}, "Menu/Preset"),
          named({"MainMenu-NewPresetInList", "newPreset:", {}, kCommand, MainMenuTag::secondNewPreset},
                "Menu/Preset"),
          {"MainMenu-NewPresetWithSnapshot", "newPresetWithSnapshot:"},
          named({"MainMenu-NewGroup", "newGroup:", "N"}, "Menu/Group"),
          {"MainMenu-NewGroupFromSelection", "newGroupFromSelection:", "N", kCommand | kOption},
          named({"MainMenu-NewSequence", "newSequence:"}, "Menu/Sequence"),
          {"MainMenu-NewSequenceFromSelection", "newSequenceFromSelection:"},
          kSeparator,
          symbol({"MainMenu-PlaySequence", "toggleSequence:"}, "play"),
          named({"MainMenu-PresetProperties", "togglePresetOrSequenceProperties:"}, "Menu/ShowProperties"),
          named({"MainMenu-ApplyPreset", "applyPreset:"}, "Menu/Apply"),
          named({"MainMenu-AddOverridesToPreset", "addOverridesToPreset:"}, "Menu/AddOverrides"),
          kSeparator,
          symbol({"MainMenu-ExportPresets", "exportPresets:"}, "square.and.arrow.up"),
          symbol({"MainMenu-ImportPresets", "importPresets:"}, "square.and.arrow.down"),
      });
}

std::shared_ptr<Menu> makeLiveMenu() {
  return makeMenu("MainMenu-Live",
                  {
                      named({"MainMenu-NewButton", "newButton:"}, "Menu/CueButton"),
                      symbol({"MainMenu-NewFrame", "newFrame:"}, "rectangle.dashed"),
                      named({"MainMenu-NewGroup", "newGroup:"}, "Menu/Group"),
                      {"MainMenu-NewGroupFromSelection", "newGroupFromSelection:"},
                      symbol({"MainMenu-GetInfo", "getInfoInLiveView:", "i"}, "info.circle"),
                      kSeparator,
                      symbol({"MainMenu-StartOrStop", "startOrStop:"}, "play"),
                      symbol({"MainMenu-PauseOrResume", "pauseOrResume:"}, "pause"),
                      symbol({"MainMenu-NextCue", "nextCue:"}, "chevron.forward.2"),
                      symbol({"MainMenu-PreviousCue", "previousCue:"}, "chevron.backward.2"),
                      symbol({"MainMenu-GoToCue", "goToCue:"}, "arrow.turn.down.right"),
                      kSeparator,
                      named({"MainMenu-CueProperties", "toggleCueProperties:"}, "Menu/ShowProperties"),
                      named({"MainMenu-AddOverridesToCue", "addOverridesToCue:"}, "Menu/AddOverrides"),
                      symbol({"MainMenu-RenumberCues", "renumberCues:"}, "numbers"),
                  });
}

std::shared_ptr<Menu> makeWindowMenu() {
  auto menu = makeMenu(
      "MainMenu-Window",
      {
          {"MainMenu-Minimize", "performMiniaturize:", "m"},
          {"MainMenu-Close", "performClose:", "w"},
          kSeparator,
          named({"MainMenu-ExternalControl", "openExconWindow:", "e", kCommand | kOption}, "Menu/Excon"),
          symbol({"ExconLogWindowTitle", "openExconLog:"}, "list.bullet"),
          named({"MainMenu-DMXMonitor", "toggleDMXOutput:", "d", kCommand | kOption}, "Menu/DMXOutput"),
          {"MainMenu-LiveWindow", "showLiveWindow:"},
      });
  // The log window's own title, from its table.
  menu->itemWithAction("openExconLog:")->setTitle(localizedString("ExconLogWindowTitle", "ExconLog"));
  return menu;
}

std::shared_ptr<Menu> makeHelpMenu() {
  auto menu =
      makeMenu("MainMenu-Help",
               {
                   symbol({"MainMenu-UserGuide", "openUserGuide:", "?"}, "book.pages"),
                   symbol({"MainMenu-Shortcuts", "openShortcutsWebsite:"}, "arrow.up.right"),
                   kSeparator,
                   symbol({"MainMenu-Website", "openTarnovelWebsite:"}, "arrow.up.right"),
                   {"MainMenu-Downloads", "openDownloadsWebsite:"},
                   symbol({"MainMenu-HelpCenter", "openHelpCenter:"}, "arrow.up.right"),
                   symbol({"MainMenu-OnlineFixtureLibrary", "openOnlineFixtureLibrary:"}, "arrow.up.right"),
                   kSeparator,
                   {"MainMenu-ConsoleOutput", "showConsoleOutput:", {}, kCommand, MainMenuTag::consoleOutput},
               });
  menu->itemWithTag(MainMenuTag::consoleOutput)->setHidden(true);
  return menu;
}

// The item of the menu bar whose submenu has the title.
std::shared_ptr<MenuItem> menuBarItem(Menu& mainMenu, std::string_view titleKey) {
  return mainMenu.itemWithTitle(localizedString(std::string(titleKey)));
}

platform::ui::Responder* keyWindowFirstResponder() {
  auto* application = platform::ui::Application::shared();
  platform::ui::Window* window = application != nullptr ? application->keyWindow() : nullptr;
  return window != nullptr ? window->firstResponder() : nullptr;
}

// The first object of the key window's responder chain that is a T.
template <typename T>
T* firstInKeyChain() {
  platform::ui::Responder* first = keyWindowFirstResponder();
  if (first == nullptr) return nullptr;
  for (platform::ui::Responder* responder : platform::ui::responderChain(first))
    if (auto* found = dynamic_cast<T*>(responder)) return found;
  return nullptr;
}

MainWindowService* mainWindowService() {
  AppDelegate* delegate = ZQAppDelegateBase::existingAppDelegate();
  return delegate != nullptr ? delegate->mainWindow() : nullptr;
}

std::vector<std::int64_t> selectedFixtures(MainWindowService& mainWindow) {
  if (mainWindow.displayMode() != DisplayMode::baseView) return {};
  return mainWindow.selectedFixtureIDs();
}

}  // namespace

std::shared_ptr<Menu> makeMainMenu() {
  auto main = Menu::make();
  for (auto menu : {makeApplicationMenu(), makeFileMenu(), makeEditMenu(), makeViewMenu(), makeLayoutMenu(),
                    Menu::make(localizedString("MainMenu-Insert")), makeFixtureMenu(), makePresetMenu(),
                    makeLiveMenu(), makeWindowMenu(), makeHelpMenu()})
    main->addItem(MenuItem::withSubmenu(std::move(menu)));
  return main;
}

// -- the controller

MainMenuController::MainMenuController(Menu& mainMenu) : mainMenu_(mainMenu) {
  editMenuItem_ = menuBarItem(mainMenu, "MainMenu-Edit");
  insertMenuItem_ = menuBarItem(mainMenu, "MainMenu-Insert");
  fixtureMenuItem_ = menuBarItem(mainMenu, "MainMenu-Fixture");
  helpMenuItem_ = menuBarItem(mainMenu, "MainMenu-Help");
  if (Menu* help = helpMenu()) consoleOutputMenuItem_ = help->itemWithTag(MainMenuTag::consoleOutput);
  registerAction(kStageSubmenuAction, [](platform::ui::UserInterfaceItem*) {});
  for (auto [menu, tag] : {std::pair{editMenu(), MainMenuTag::fixtureFeatures},
                           std::pair{fixtureMenu(), MainMenuTag::beamSelection},
                           std::pair{fixtureMenu(), MainMenuTag::fixtureCommands}}) {
    auto item = menu != nullptr ? menu->itemWithTag(tag) : nullptr;
    if (!item) continue;
    item->setAction(kStageSubmenuAction);
    item->setTarget(this);
  }
  mainMenu_.setDelegate(this);
  for (Menu* menu : {editMenu(), insertMenu(), fixtureMenu(), helpMenu()})
    if (menu != nullptr) menu->setDelegate(this);
}

MainMenuController::~MainMenuController() {
  if (consoleOutputMenuItemTimer_) consoleOutputMenuItemTimer_->invalidate();
  if (mainMenu_.delegate() == this) mainMenu_.setDelegate(nullptr);
  for (Menu* menu : {editMenu(), insertMenu(), fixtureMenu(), helpMenu()})
    if (menu != nullptr && menu->delegate() == this) menu->setDelegate(nullptr);
}

std::optional<bool> MainMenuController::validateUserInterfaceItem(platform::ui::UserInterfaceItem& item) {
  if (item.action() != kStageSubmenuAction) return std::nullopt;
  auto found = stageItemsEnabled_.find(item.tag());
  return found != stageItemsEnabled_.end() && found->second;
}

void MainMenuController::setStageItemEnabled(MenuItem& item, bool enabled) {
  stageItemsEnabled_[item.tag()] = enabled;
  item.setEnabled(enabled);
}

Menu* MainMenuController::submenu(const std::weak_ptr<MenuItem>& item) {
  auto strong = item.lock();
  return strong ? strong->submenu().get() : nullptr;
}

void MainMenuController::menuNeedsUpdate(Menu& menu) {
  if (&menu == editMenu()) {
    updateEditMenu(menu);
  } else if (&menu == fixtureMenu()) {
    if (MainWindowService* mainWindow = mainWindowService()) updateFixtureMenu(menu, *mainWindow);
  } else if (&menu == insertMenu()) {
    updateInsertMenu(menu);
  }
}

void MainMenuController::updateEditMenu(Menu& menu) {
  MainWindowService* mainWindow = mainWindowService();
  if (mainWindow == nullptr) return;
  const std::vector<std::int64_t> fixtures = selectedFixtures(*mainWindow);

  const auto* custom = firstInKeyChain<ZQCopyPasteMenuItemsCustomization>();
  struct Standard {
    const char* action;
    const char* key;
    std::optional<std::string> (ZQCopyPasteMenuItemsCustomization::*title)() const;
  };
  static constexpr Standard kStandards[] = {
      {"cut:", "Action-Cut", &ZQCopyPasteMenuItemsCustomization::customTitleForCutMenuItem},
      {"copy:", "Action-Copy", &ZQCopyPasteMenuItemsCustomization::customTitleForCopyMenuItem},
      {"paste:", "Action-Paste", &ZQCopyPasteMenuItemsCustomization::customTitleForPasteMenuItem},
  };
  for (const Standard& standard : kStandards) {
    auto item = menu.itemWithAction(standard.action);
    if (!item) continue;
    std::optional<std::string> title = custom != nullptr ? (custom->*standard.title)() : std::nullopt;
    item->setTitle(title ? *title : localizedString(standard.key));
  }

  auto features = menu.itemWithTag(MainMenuTag::fixtureFeatures);
  if (!features) return;
  if (auto submenu = mainWindow->makeStageMenu(StageMenu::fixtureFeatures, fixtures))
    features->setSubmenu(submenu);
  // One fixture: the only selected one, or the only one of several whose
  // beams are selected.
  std::optional<std::int64_t> chosen;
  if (fixtures.size() == 1) {
    chosen = fixtures.front();
  } else {
    for (std::int64_t fixture : fixtures) {
      if (!mainWindow->fixtureHasSelectedBeams(fixture)) continue;
      if (chosen) {
        chosen.reset();
        break;
      }
      chosen = fixture;
    }
  }
  const bool enabled = chosen && mainWindow->isStageViewFirstResponder() && !mainWindow->isInLayoutMode();
  setStageItemEnabled(*features, enabled);
  if (enabled && features->submenu()) mainWindow->updateFixtureFeaturesMenu(*features->submenu(), *chosen);
}

void MainMenuController::updateFixtureMenu(Menu& menu, MainWindowService& mainWindow) {
  const std::vector<std::int64_t> fixtures = selectedFixtures(mainWindow);
  if (auto item = menu.itemWithTag(MainMenuTag::selectProperty))
    if (auto submenu = mainWindow.makeStageMenu(StageMenu::selectProperty, fixtures))
      item->setSubmenu(submenu);
  if (auto item = menu.itemWithTag(MainMenuTag::addEffect))
    if (auto submenu = mainWindow.makeStageMenu(StageMenu::addEffect, fixtures)) item->setSubmenu(submenu);
}

void MainMenuController::updateInsertMenu(Menu& menu) {
  menu.removeAllItems();
  if (auto* provider = firstInKeyChain<InsertMenuProvider>()) {
    provider->populateInsertMenu(menu);
    return;
  }
  menu.addItem(MenuItem::make(localizedString("MenuItem-NothingToInsert")));
}

void MainMenuController::menuWillOpen(Menu& menu) {
  if (&menu == fixtureMenu()) {
    MainWindowService* mainWindow = mainWindowService();
    if (mainWindow == nullptr) return;
    auto* application = platform::ui::Application::shared();
    const bool stageShown = mainWindow->displayMode() == DisplayMode::baseView && application != nullptr &&
                            application->keyWindow() != nullptr &&
                            application->keyWindow() == mainWindow->window();
    const std::vector<std::int64_t> fixtures = selectedFixtures(*mainWindow);
    for (auto [tag, kind] : {std::pair{MainMenuTag::beamSelection, StageMenu::beamSelection},
                             std::pair{MainMenuTag::fixtureCommands, StageMenu::fixtureCommands}}) {
      auto item = menu.itemWithTag(tag);
      if (!item) continue;
      std::shared_ptr<Menu> submenu = stageShown ? mainWindow->makeStageMenu(kind, fixtures) : nullptr;
      if (submenu) {
        if (auto panel = submenu->itemWithAction("showBeamSelectionPanel:")) {
          panel->setKeyEquivalent("b");
          panel->setKeyEquivalentModifierMask(kCommand | kOption);
        }
        item->setSubmenu(submenu);
      }
      setStageItemEnabled(*item, submenu != nullptr && submenu->numberOfItems() > 0);
    }
  } else if (&menu == helpMenu()) {
    updateConsoleOutputMenuItem();
    if (consoleOutputMenuItemTimer_) consoleOutputMenuItemTimer_->invalidate();
    auto& scheduler = platform::ui::uiServices().mainScheduler();
    constexpr std::uint64_t kInterval = platform::kNanosPerSecond / 10;
    consoleOutputMenuItemTimer_ = scheduler.mainRunLoop().addTimer(
        scheduler.now() + kInterval, kInterval, {platform::kEventTrackingRunLoopMode},
        [this](platform::RunLoopTimer&) { updateConsoleOutputMenuItem(); });
  }
}

void MainMenuController::menuDidClose(Menu& menu) {
  // The timer would not fire outside menu tracking anyway; letting it go
  // keeps the run loop free of it.
  if (&menu == helpMenu() && consoleOutputMenuItemTimer_) {
    consoleOutputMenuItemTimer_->invalidate();
    consoleOutputMenuItemTimer_.reset();
  }
}

void MainMenuController::updateConsoleOutputMenuItem() {
  MenuItem* item = consoleOutputMenuItem();
  if (item == nullptr) return;
  const auto& keyboard = platform::ui::uiServices().keyboard;
  const std::uint64_t flags = keyboard ? keyboard->currentModifierFlags() : 0;
  item->setHidden((flags & kOption) == 0);
}

bool MainMenuController::menuHasKeyEquivalent(Menu& menu, const platform::ui::Event& event,
                                              platform::ui::Responder*& target, std::string& action) {
  if (&menu != &mainMenu_) return false;
  MainWindowService* mainWindow = mainWindowService();
  if (mainWindow == nullptr || mainWindow->displayMode() != DisplayMode::baseView) return false;
  if (event.charactersIgnoringModifiers.empty()) return false;
  const char32_t character = event.firstCharacterIgnoringModifiers();
  const std::uint64_t flags = event.modifierFlags.bits & ModifierFlags::keyEquivalentMask;
  if ((character == U'b' || character == U'B') && flags == (kCommand | kOption)) {
    target = nullptr;
    action = "showBeamSelectionPanel:";
    return true;
  }
  if (character != U'n' && character != U'N') return false;
  const char* cueAction = nullptr;
  const char* presetAction = nullptr;
  if (flags == kCommand) {
    cueAction = "newCue:";
    presetAction = "newPreset:";
  } else if (flags == (kCommand | kShift)) {
    cueAction = "newCueGroup:";
    presetAction = "newPresetGroup:";
  } else if (flags == (kCommand | kShift | kOption)) {
    cueAction = "newCueGroupFromSelection:";
    presetAction = "newPresetGroupFromSelection:";
  } else {
    return false;
  }
  auto* application = platform::ui::Application::shared();
  platform::ui::Responder* cuelist =
      application != nullptr ? application->targetForAction(cueAction) : nullptr;
  if (cuelist != nullptr && dynamic_cast<CuelistMenuTarget*>(cuelist) != nullptr) {
    target = cuelist;
    action = cueAction;
  } else {
    target = mainWindow->presetListController();
    action = presetAction;
  }
  return true;
}

}  // namespace tarnovel
