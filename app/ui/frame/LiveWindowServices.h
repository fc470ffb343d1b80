#pragma once

// What the live window of dual-window mode asks of the screens around it.
// The live view, the context area's top bar, the main window shell (with
// the application delegate's dual-window mode, BaseViewServices.h) and the
// document controller are built above this module; each implements its
// interface here. Every member has the answer
// of an absent object as its default, so that a missing screen, or a test's
// recording stand-in, implements only what it has.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tarnovel {

namespace platform::ui {
class Menu;
}
class BaseViewMainWindow;
class ZQActionDispatcherMainWindow;

// The live view's controller and the controllers of its left and right panes.
class LiveWindowLiveView {
 public:
  virtual ~LiveWindowLiveView() = default;
  // The live view; the live window never owns it.
  virtual QWidget* view() = 0;
  virtual bool isInEditMode() const { return false; }
  // Animates the live page into or out of edit mode and announces it.
  virtual void setInEditMode(bool editing) { (void)editing; }
  // Closes the beat controls panel beside the beat widget (left pane).
  virtual void setShowsBeatControls(bool shows) { (void)shows; }
  // Starts and stops the beat widget's animation and the beat-source
  // observation (left pane).
  virtual void startBeatAnimation() {}
  virtual void stopBeatAnimation() {}
  // Rebuilds the left pane's layout, which depends on the window it is in.
  virtual void updateLeftLayout() {}
  // Tells the right pane whether the live view is in the live window.
  virtual void setInLiveWindow(bool inLiveWindow) { (void)inLiveWindow; }
  // The control panel's controller: the owner the shared explainer names
  // while it explains one of the panel's items.
  virtual const void* controlPanelController() const { return nullptr; }
  // The menu of the project's live pages with the selected one checked.
  virtual std::shared_ptr<platform::ui::Menu> makeLivePagesMenu() { return nullptr; }
  // The view that gets the keyboard focus first in the live view.
  virtual QWidget* initialFirstResponder() { return nullptr; }
};

// The bar above the live view that shows the live view's accessory views.
class LiveWindowTopBar {
 public:
  virtual ~LiveWindowTopBar() = default;
  virtual QWidget* view() = 0;
  virtual void setAccessoryViewsProvider(LiveWindowLiveView* provider) { (void)provider; }
  virtual void updateAccessoryViews() {}
};

// The main window, its content and the application around the live window.
class LiveWindowEnvironment {
 public:
  virtual ~LiveWindowEnvironment() = default;
  // The main window's controller (its screen, toolbar, undo manager and the
  // application's dual-window mode), null before it exists.
  virtual BaseViewMainWindow* mainWindow() { return nullptr; }
  // The context area's controller exists (loaded with the base view).
  virtual bool hasContextViewController() const { return false; }
  // The live view's controller, reached through the main window's base
  // view and its context area; null when any of them is missing.
  virtual LiveWindowLiveView* liveViewController() { return nullptr; }
  // The base view's layout mode.
  virtual bool isInLayoutMode() const { return false; }
  // The base view's adaptive background also paints this view.
  virtual void setSecondBackgroundView(QWidget* view) { (void)view; }
  // The main window controller, as the live window's action dispatcher
  // needs it; null before it exists.
  virtual ZQActionDispatcherMainWindow* dispatcherMainWindow() { return nullptr; }
  virtual bool isMainWindowLoaded() const { return false; }
  // The document controller: runs the closure once the last project has
  // been reopened (at once when that is done).
  virtual void performAfterDocumentRestoration(std::function<void()> work) { work(); }
  virtual bool hasCurrentDocument() const { return false; }
};

}  // namespace tarnovel
