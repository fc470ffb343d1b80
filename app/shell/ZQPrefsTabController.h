#pragma once

// The base of every preferences tab: its window controller, the height its
// content needs, and the tab protocol the window asks before showing a tab
// or leaving one.
//
// Main thread only.

#include "platform/ui/ViewController.h"

#include <functional>

namespace tarnovel {

class ZQPrefsWindowController;

class ZQPrefsTabController : public platform::ui::ViewController {
 public:
  ZQPrefsWindowController* prefsWindowController() const { return prefsWindowController_; }
  void setPrefsWindowController(ZQPrefsWindowController* controller) { prefsWindowController_ = controller; }

  // The height of the tab's content: the one stored when the view loaded,
  // unless a tab answers its view's current height.
  virtual double prefsViewHeight();
  // Just before the tab is shown.
  virtual void viewWillShow() {}
  // Before the tab is left or the window closes: true lets it go on.
  virtual void prepareForExitWithCompletionHandler(std::function<void(bool proceed)> handler) {
    handler(true);
  }
  // The DMX output tab's sidebar; other tabs have none.
  virtual void selectSidebarItem(int tag) { (void)tag; }

 protected:
  void viewDidLoad() override;
  // The view's height now (0 without a view); for the tabs that answer it.
  double currentViewHeight();

 private:
  ZQPrefsWindowController* prefsWindowController_ = nullptr;
  double storedHeight_ = 0;
};

}  // namespace tarnovel
