#pragma once

// The live window's toolbar: its title as a button that opens the menu of
// live pages, the three items that insert a button, a frame or a text label
// into the live page (shown only while the live page is in edit mode), and
// the item that enters and leaves the live edit mode.
//
// ToolbarController is the base of the application's toolbar delegates: it
// makes the items that the main window's and the live window's toolbars
// share, and marks their controls for an update.
//
//   LiveToolbarController toolbarController(environment, liveWindowController);
//   auto toolbar = platform::ui::Toolbar::make("LiveWindowToolbar");
//   toolbar->setDelegate(&toolbarController);
//   toolbarController.setToolbar(toolbar);
//
// Main thread only.

#include "app/document/LiveArea.h"
#include "app/ui/controls/ZQButton.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/Toolbar.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class LiveWindowEnvironment;

inline constexpr std::string_view kLiveViewEditModeDidChangeNotification = "liveViewEditModeDidChange";

class ToolbarController : public platform::ui::ToolbarDelegate {
 public:
  ~ToolbarController() override;

  const std::shared_ptr<platform::ui::Toolbar>& toolbar() const { return toolbar_; }
  void setToolbar(std::shared_ptr<platform::ui::Toolbar> toolbar) { toolbar_ = std::move(toolbar); }
  // Marks the toolbar's controls for a validation pass at the end of the turn.
  void invalidateToolbarControls();
  int toolbarControlInvalidations() const { return invalidations_; }
  // The shared items: "AddButton", "AddFrame", "AddTextItem" and
  // "EditLiveView"; null for any other identifier.
  static std::shared_ptr<platform::ui::ToolbarItem> makeToolbarItem(const std::string& identifier);

 protected:
  std::shared_ptr<platform::ui::Toolbar> toolbar_;
  int invalidations_ = 0;
  bool validationPending_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The live window's title: its font is the window title's, and its colour
// follows the window's active state.
class LiveWindowTitleButton final : public ZQButton {
 public:
  explicit LiveWindowTitleButton(QWidget* parent = nullptr);
  double innerSpacing() const override { return 4; }
  // White: 0.5 while pressed, 0.9 in an active window, 0.25 otherwise.
  QColor effectiveForegroundColor() const override;
  void noteWindowActiveStateChanged() override;
};

class LiveToolbarController final : public ToolbarController {
 public:
  static constexpr const char* kTitleButtonIdentifier = "TitleButton";

  // `titleTarget` takes the title button's "showLivePagesMenu:".
  LiveToolbarController(LiveWindowEnvironment& environment, platform::ui::Responder* titleTarget);

  std::vector<std::string> allowedItemIdentifiers(platform::ui::Toolbar& toolbar) override;
  std::vector<std::string> defaultItemIdentifiers(platform::ui::Toolbar& toolbar) override;
  std::shared_ptr<platform::ui::ToolbarItem> itemForIdentifier(platform::ui::Toolbar& toolbar,
                                                               const std::string& identifier,
                                                               bool willBeInserted) override;
  // The insert items show exactly while the live page is in edit mode.
  void updateVisibleItems();

  const std::shared_ptr<platform::ui::ToolbarItem>& addButtonItem() const { return addButtonItem_; }
  const std::shared_ptr<platform::ui::ToolbarItem>& addFrameItem() const { return addFrameItem_; }
  const std::shared_ptr<platform::ui::ToolbarItem>& addTextItemItem() const { return addTextItemItem_; }

 private:
  LiveWindowEnvironment& environment_;
  platform::ui::Responder* titleTarget_;
  std::shared_ptr<platform::ui::ToolbarItem> addButtonItem_;
  std::shared_ptr<platform::ui::ToolbarItem> addFrameItem_;
  std::shared_ptr<platform::ui::ToolbarItem> addTextItemItem_;
  std::vector<platform::NotificationObserver> observers_;
};

}  // namespace tarnovel
