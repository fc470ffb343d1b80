#pragma once

// The live window of dual-window mode: the live view (live pages with their
// cuelists, beat widget, master intensity and inspector) taken out of the
// main window's context area and shown in a window of its own, so that the
// live pages can stay on one display while the main window shows the stage
// on another.
//
// The mode belongs to the application delegate: switching it on hides the
// context area's Live tab, which lets the live view go, then calls
// installLiveView and shows the window when a project is open; switching it
// off closes the window, calls detachLiveView and shows the Live tab again.
// Closing the window ends the mode.
//
//   LiveWindowController live(environment);     // one for the run
//   environment.setInDualWindowMode(true);      // the delegate: installLiveView, showWindow
//
// In the live window the live view and the top bar show only while the main
// window shows the base view and the base view is not in layout mode;
// hiding them ends the live page's edit mode and the beat monitoring.
//
// Main thread only.

#include "app/ui/frame/BaseViewServices.h"
#include "app/ui/frame/LiveToolbarController.h"
#include "app/ui/frame/LiveWindowServices.h"
#include "app/ui/support/ZQActionDispatcher.h"
#include "platform/core/Error.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

inline constexpr std::string_view kLiveWindowIdentifier = "LiveWindow";
inline constexpr std::string_view kZQErrorDomain = "ZQErrorDomain";
inline constexpr std::int64_t kLiveWindowRestorationErrorCode = 2400;
inline constexpr std::string_view kMainWindowDisplayModeDidChangeNotification =
    "mainWindowDisplayModeDidChange";

class LiveWindow final : public platform::ui::Window {
 public:
  LiveWindow();
};

// The panel in front of the window's background that holds the top bar and
// the live view: translucent, with rounded corners.
class LiveWindowOverlayView final : public QWidget {
 public:
  static constexpr double kCornerRadius = 18;
  explicit LiveWindowOverlayView(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class LiveWindowController final : public platform::ui::WindowController,
                                   public platform::ui::WindowDelegate {
 public:
  // The environment is not owned and outlives the controller.
  explicit LiveWindowController(LiveWindowEnvironment& environment);
  ~LiveWindowController() override;

  // The one controller of the application (made by the shell); null before.
  static LiveWindowController* shared();
  static void setShared(LiveWindowController* controller);

  // Puts the live view into the live window. The main window controller and
  // the context area must exist, and the context area must have let the
  // live view go (it has no parent): anything else stops the program.
  void installLiveView();
  // Takes the live view out again (hidden first), when it is in this window.
  void detachLiveView();
  // Hidden unless the main window shows the base view outside layout mode;
  // only while the live view is in this window.
  void updateLiveViewHiddenState();
  // Hides or shows the live view and the top bar; hiding ends the live
  // page's edit mode, closes the beat controls and the control panel's
  // explainer, clears a first responder inside the live view and stops the
  // beat monitoring; showing resumes it. The state already in force does
  // nothing.
  void setLiveViewHidden(bool hidden);
  // The overlay panel sits below the main window's toolbar height (8 more
  // in full screen).
  void updateOverlayTopInset();
  // The live view's first responder when it is in this window, else none.
  QWidget* defaultFirstResponder();
  // Whether the live view is in this window (or in no window while this
  // one is not loaded either).
  bool isLiveViewInLiveWindow();

  // The title button's action: the live pages menu, popped up at the
  // button; a beep for another sender or without the main window's controllers.
  void showLivePagesMenu(platform::ui::UserInterfaceItem* sender);

  // Parts of the window (after window()).
  LiveToolbarController& toolbarController() { return toolbarController_; }
  LiveWindowTopBar* topBarController() const { return topBar_; }
  // Not owned; set before the window loads.
  void setTopBarController(LiveWindowTopBar* topBar) { topBar_ = topBar; }
  QWidget* topBarView() const { return topBarView_; }
  QWidget* backgroundView() const { return bgView_; }
  LiveWindowOverlayView* overlayView() const { return overlayView_; }
  double overlayTopInset() const { return overlayTopInset_; }
  ZQActionDispatcher& actionDispatcher() { return actionDispatcher_; }

  // -- restoration: the window "LiveWindow" comes back once the project is
  // reopened; errors of "ZQErrorDomain" 2400 otherwise.
  using RestorationCompletion =
      std::function<void(platform::ui::Window* window, std::optional<platform::Error> error)>;
  static void restoreWindow(const std::string& identifier, LiveWindowEnvironment& environment,
                            RestorationCompletion completion);
  // Registers restoreWindow with the application for the shared controller.
  static void registerWindowRestorer(LiveWindowEnvironment& environment);

  // -- Responder
  void keyDown(const platform::ui::Event& event) override;
  std::optional<bool> validateUserInterfaceItem(platform::ui::UserInterfaceItem& item) override;
  std::string responderDescription() const override { return "LiveWindowController"; }

  // -- WindowDelegate
  bool windowShouldClose(platform::ui::Window& window) override;
  platform::UndoManager* windowWillReturnUndoManager(platform::ui::Window& window) override;
  void windowDidEnterFullScreen(platform::ui::Window& window) override;
  void windowDidExitFullScreen(platform::ui::Window& window) override;

 protected:
  platform::ui::Window* makeWindow() override;
  void windowDidLoad() override;

 private:
  bool hasMainControllers() const;
  bool mainWindowShowsBaseView() const;
  QWidget* liveView();

  LiveWindowEnvironment& environment_;
  LiveToolbarController toolbarController_;
  ZQActionDispatcher actionDispatcher_;
  LiveWindowTopBar* topBar_ = nullptr;
  QPointer<QWidget> bgView_;
  QPointer<LiveWindowOverlayView> overlayView_;
  QPointer<QWidget> topBarView_;
  double overlayTopInset_ = 0;
  std::vector<platform::NotificationObserver> observers_;
};

}  // namespace tarnovel
