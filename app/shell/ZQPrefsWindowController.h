#pragma once

// The preferences window: five tabs (General, Timing, Gestures, DMX output,
// external control) switched from a toolbar of selectable items. The tab
// controllers are made on first use; the last tab shown is remembered
// ("SelectedPrefsTabIdentifier"); the window's height follows each tab with
// its top edge in place; the app lock keeps it closed while settings are
// locked and closes it when the lock engages; the DMX output tab may hold
// the user back while it has unapplied changes.
//
//   ZQPrefsWindowController::sharedPrefsWindowController().selectTabIdentifier("Excon", {});
//   ZQPrefsWindowController::sharedPrefsWindowController().showWindow(nullptr);
//
// Posts "ZQPrefsWindowWillShowNotification" and "ZQPrefsWindowWillHide-
// Notification" (sender: the controller). Main thread only.

#include "platform/notify/NotificationCenter.h"
#include "platform/ui/Controllers.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QStackedWidget;

namespace tarnovel {

class ZQPrefsTabController;
class ZQGeneralPrefsController;
class ZQTimingPrefsController;
class ZQGesturesPrefsController;
class ZQExconPrefsController;

inline constexpr const char* kPrefsWindowWillShowNotification = "ZQPrefsWindowWillShowNotification";
inline constexpr const char* kPrefsWindowWillHideNotification = "ZQPrefsWindowWillHideNotification";
inline constexpr const char* kSelectedPrefsTabIdentifierKey = "SelectedPrefsTabIdentifier";

class ZQPrefsWindowController final : public platform::ui::WindowController,
                                      public platform::ui::WindowDelegate,
                                      public platform::ui::ToolbarDelegate {
 public:
  static ZQPrefsWindowController& sharedPrefsWindowController();

  ZQPrefsWindowController();
  ~ZQPrefsWindowController() override;

  // The tab identifiers in order.
  static const std::vector<std::string>& allTabIdentifiers();

  void showWindow(platform::ui::UserInterfaceItem* sender) override;
  // Switches tabs; the completion (optional) learns whether it happened.
  void selectTabIdentifier(const std::string& identifier, std::function<void(bool)> completion);
  std::string selectedTabIdentifier() const;
  // The DMX output tab, on the sidebar item with the tag (0: as it is).
  void showDMXOutputPrefs(int itemTag);
  // The toolbar items' action.
  void selectTab(platform::ui::UserInterfaceItem* sender);
  void updateToolbarSelection();
  // The identifier the toolbar shows as selected.
  const std::string& selectedToolbarItemIdentifier() const { return toolbarSelection_; }
  void adjustWindowSizeAnimated(bool animated);
  void bouncerDidLock();

  ZQGeneralPrefsController& generalPrefsController();
  ZQTimingPrefsController& timingPrefsController();
  ZQGesturesPrefsController& gesturesPrefsController();
  ZQPrefsTabController& DMXOutputPrefsController();
  ZQExconPrefsController& exconPrefsController();
  ZQPrefsTabController* tabController(const std::string& identifier);

  const std::vector<std::string>& tabIdentifiers() const { return tabIdentifiers_; }

  // WindowDelegate
  bool windowShouldClose(platform::ui::Window& window) override;
  void windowWillClose(platform::ui::Window& window) override;

  // ToolbarDelegate
  std::vector<std::string> defaultItemIdentifiers(platform::ui::Toolbar& toolbar) override;
  std::shared_ptr<platform::ui::ToolbarItem> itemForIdentifier(platform::ui::Toolbar& toolbar,
                                                               const std::string& identifier,
                                                               bool willBeInserted) override;

 protected:
  platform::ui::Window* makeWindow() override;
  void windowDidLoad() override;

 private:
  template <class T>
  T& makeTab(std::unique_ptr<T>& slot);

  std::unique_ptr<ZQGeneralPrefsController> general_;
  std::unique_ptr<ZQTimingPrefsController> timing_;
  std::unique_ptr<ZQGesturesPrefsController> gestures_;
  std::unique_ptr<ZQPrefsTabController> dmxOutput_;
  std::unique_ptr<ZQExconPrefsController> excon_;
  std::vector<std::string> tabIdentifiers_;
  std::string toolbarSelection_;
  std::shared_ptr<platform::ui::Toolbar> toolbar_;
  QStackedWidget* tabView_ = nullptr;
  platform::NotificationObserver lockObserver_;
};

}  // namespace tarnovel
