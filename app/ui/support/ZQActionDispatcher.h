#pragma once

// Gives a window's menus, toolbar and key equivalents the commands of the
// main window's controllers. Most of those controllers are not in the
// responder chain of the window that sends the action; the dispatcher sits
// right after the window controller, claims a fixed set of actions, forwards
// each to its controller and allows it only while that controller's screen
// is shown (a key equivalent sent anyway beeps and is dropped). Actions not
// in its table pass on along the chain as usual.
//
//   dispatcher_ = std::make_unique<ZQActionDispatcher>("MainWindow", controllers);
//   // when the window has loaded:
//   dispatcher_->setNextResponder(nextResponder());
//   setNextResponder(dispatcher_.get());
//   dispatcher_->mainWindowDidLoad();
//
// Main thread only.

#include "platform/ui/Responder.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

// What the dispatcher needs of the main window's controllers; the main
// window controller and the base view controller implement these.
class ZQActionDispatcherBaseView {
 public:
  virtual ~ZQActionDispatcherBaseView() = default;
  virtual platform::ui::Responder* responder() = 0;
  virtual platform::ui::Responder* stageViewController() = 0;
  virtual platform::ui::Responder* presetListController() = 0;
  virtual platform::ui::Responder* liveViewController() = 0;
  virtual bool showsPresetList() const = 0;
  virtual bool isInLayoutMode() const = 0;
};

class ZQActionDispatcherMainWindow {
 public:
  // The screens of the main window (welcome and device finder among the others).
  static constexpr int kBaseViewDisplayMode = 2;
  static constexpr int kSetupViewDisplayMode = 3;

  virtual ~ZQActionDispatcherMainWindow() = default;
  virtual platform::ui::Responder* responder() = 0;
  virtual int displayMode() const = 0;
  virtual ZQActionDispatcherBaseView* baseViewController() = 0;
  virtual platform::ui::Responder* setupViewController() = 0;
};

class ZQActionDispatcher final : public platform::ui::Responder {
 public:
  // The main window controller is the one of the application; the live
  // window's dispatcher gets the same one.
  ZQActionDispatcher(std::string name, ZQActionDispatcherMainWindow* mainWindow);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // Builds the table the first time; later calls change nothing. Every one
  // of the six controllers must exist by then (a missing one stops the program).
  void mainWindowDidLoad();
  bool hasForwardingTable() const { return table_.has_value(); }
  std::size_t forwardingTableSize() const { return table_ ? table_->size() : 0; }

  // The controller that implements the action, null when none (or before the table).
  platform::ui::Responder* targetForForwardedAction(std::string_view action) const;
  // Whether the controller's screen is shown now.
  bool canForwardActionToTarget(const platform::ui::Responder* target) const;

  bool respondsToAction(std::string_view action) const override;
  void performAction(std::string_view action, platform::ui::UserInterfaceItem* sender) override;
  std::optional<bool> validateUserInterfaceItem(platform::ui::UserInterfaceItem& item) override;
  std::string responderDescription() const override;

 private:
  void buildForwardingTable();

  std::string name_;
  ZQActionDispatcherMainWindow* mainWindow_;
  std::optional<std::map<std::string, platform::ui::ResponderRef, std::less<>>> table_;
};

}  // namespace tarnovel
