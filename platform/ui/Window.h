#pragma once

// A window: a Qt main window that is also a responder, with what the
// controllers expect of their windows.
//
// - Key and main window: the key window receives the keys (Qt's active
//   window); the main window is the key window unless that one cannot become
//   main (a panel). Changes are told to the delegate and posted as
//   notifications with the window as sender.
// - The menu bar: each window with a menu bar shows the application's main
//   menu (Application::setMainMenu); there is no global menu bar.
// - First responder: the widget with Qt's focus; makeFirstResponder moves it.
// - Sheets: beginSheet shows a widget attached to the top of the window, over
//   a shade that keeps the window's own content from the mouse and the
//   keyboard, and returns at once; endSheet removes it and calls the
//   completion with the response. A second sheet waits for the first.
// - The overlay layer: a layer over the content for floating views (bubbles,
//   popovers). Only its children take the mouse; everywhere else clicks go
//   to the content below.
// - Frames: setFrameAutosaveName keeps the frame in the user defaults under
//   "NSWindow Frame <name>" and restores it; windows with an identifier and
//   setRestorable(true) are reopened at the next launch (Application.h).
// - Coordinates are Qt's: points, origin top left, y down.
//
//   auto window = new Window();
//   window->setTitle("Preferences");
//   window->setContentView(content);
//   window->setFrameAutosaveName("Preferences");
//   window->makeKeyAndOrderFront();
//   window->beginSheet(panel, [](int response) { ... });
//
// Main thread only.

#include "platform/core/Geometry.h"
#include "platform/ui/Responder.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMainWindow>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QMenuBar;

namespace tarnovel::platform {
class UndoManager;
}

namespace tarnovel::platform::ui {

class Toolbar;
class ViewController;
class Window;
class WindowController;

inline constexpr const char* kWindowDidBecomeKeyNotification = "WindowDidBecomeKey";
inline constexpr const char* kWindowDidResignKeyNotification = "WindowDidResignKey";
inline constexpr const char* kWindowDidBecomeMainNotification = "WindowDidBecomeMain";
inline constexpr const char* kWindowDidResignMainNotification = "WindowDidResignMain";
inline constexpr const char* kWindowWillCloseNotification = "WindowWillClose";
inline constexpr const char* kWindowDidResizeNotification = "WindowDidResize";
inline constexpr const char* kWindowDidMoveNotification = "WindowDidMove";
inline constexpr const char* kWindowWillEnterFullScreenNotification = "WindowWillEnterFullScreen";
inline constexpr const char* kWindowDidEnterFullScreenNotification = "WindowDidEnterFullScreen";
inline constexpr const char* kWindowWillExitFullScreenNotification = "WindowWillExitFullScreen";
inline constexpr const char* kWindowDidExitFullScreenNotification = "WindowDidExitFullScreen";

// Responses of sheets and modal panels.
inline constexpr int kModalResponseCancel = 0;
inline constexpr int kModalResponseOK = 1;
inline constexpr int kModalResponseStop = -1000;
inline constexpr int kModalResponseAbort = -1001;
inline constexpr int kModalResponseContinue = -1002;

class WindowDelegate {
 public:
  virtual ~WindowDelegate() = default;
  virtual bool windowShouldClose(Window& window) {
    (void)window;
    return true;
  }
  virtual void windowWillClose(Window& window) { (void)window; }
  virtual void windowDidBecomeKey(Window& window) { (void)window; }
  virtual void windowDidResignKey(Window& window) { (void)window; }
  virtual void windowDidBecomeMain(Window& window) { (void)window; }
  virtual void windowDidResignMain(Window& window) { (void)window; }
  virtual void windowDidResize(Window& window) { (void)window; }
  virtual void windowDidMove(Window& window) { (void)window; }
  virtual void windowWillEnterFullScreen(Window& window) { (void)window; }
  virtual void windowDidEnterFullScreen(Window& window) { (void)window; }
  virtual void windowWillExitFullScreen(Window& window) { (void)window; }
  virtual void windowDidExitFullScreen(Window& window) { (void)window; }
  // The undo manager of the window's content (the document's), null for none.
  virtual UndoManager* windowWillReturnUndoManager(Window& window) {
    (void)window;
    return nullptr;
  }
};

class Window : public QMainWindow, public Responder {
 public:
  struct Style {
    bool hasMenuBar = true;
    bool resizable = true;
    bool closable = true;
    // A panel becomes key but never main.
    bool panel = false;
  };

  explicit Window(Style style);
  Window() : Window(Style{}) {}
  ~Window() override;

  static Window* of(const QWidget* widget);

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  const std::string& subtitle() const { return subtitle_; }
  void setSubtitle(std::string subtitle);

  // The widget filling the window below the toolbar; the window owns it.
  QWidget* contentView() const;
  void setContentView(QWidget* view);
  // Shows the controller's view as the content (the controller stays the
  // caller's).
  void setContentViewController(ViewController* controller);
  ViewController* contentViewController() const { return contentViewController_; }

  WindowController* windowController() const { return windowController_; }
  WindowDelegate* delegate() const { return delegate_; }
  // Not owned.
  void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

  // -- frame (the window's area on the screen, without the frame the
  // window system draws around it)

  Rect frame() const;
  virtual void setFrame(Rect frame, bool display = true);
  void center();
  // "x y w h sx sy sw sh": the frame and the screen's available area.
  std::string frameString() const;
  bool setFrameFromString(std::string_view text);
  const std::string& frameAutosaveName() const { return frameAutosaveName_; }
  // Restores a stored frame of that name and stores every later change.
  void setFrameAutosaveName(std::string name);
  static std::string frameDefaultsKey(std::string_view name);

  // -- restoration

  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  bool isRestorable() const { return restorable_; }
  void setRestorable(bool restorable);

  // -- ordering and state

  void makeKeyAndOrderFront();
  void orderFront();
  void orderOut();
  bool isKeyWindow() const;
  bool isMainWindow() const;
  virtual bool canBecomeKeyWindow() const { return true; }
  virtual bool canBecomeMainWindow() const { return !style_.panel; }
  // Asks the delegate, then closes; beeps when the window cannot close.
  virtual void performClose(UserInterfaceItem* sender);
  // Closes without asking.
  void closeWindow();
  bool isFullScreen() const { return QMainWindow::isFullScreen(); }
  void toggleFullScreen();

  // -- responders

  // The focused widget's responder, or the window.
  Responder* firstResponder() const;
  // Focuses the responder's widget (a view, a text input, a view
  // controller's view); null makes the window itself first responder.
  virtual bool makeFirstResponder(Responder* responder);

  // Return (or Enter) clicks it when nothing else took the key.
  void setDefaultButton(QAbstractButton* button);
  QAbstractButton* defaultButton() const { return defaultButton_; }

  const std::shared_ptr<Toolbar>& toolbar() const { return toolbar_; }
  void setToolbar(std::shared_ptr<Toolbar> toolbar);
  QMenuBar* windowMenuBar() const { return menuBar_; }

  // The undo manager for the window: the delegate's answer.
  UndoManager* undoManager();

  // -- sheets

  void beginSheet(QWidget* sheet, std::function<void(int response)> completion);
  void endSheet(QWidget* sheet, int response = kModalResponseStop);
  QWidget* attachedSheet() const;

  // -- overlay layer

  // A layer over the content for floating views; add children to it.
  QWidget* overlayLayer() const { return overlay_; }

  // -- live resizing

  void beginLiveResizing();
  void endLiveResizing();
  bool isDuringLiveResizing() const { return liveResizing_ > 0; }

  // -- hooks

  // Internal: the application tells the window.
  void installMenuBar();
  void keepFocusInSheet(QWidget* focused, Qt::FocusReason reason);
  void announceKey(bool key);

  // Every input event for this window before it is dispatched; true
  // consumes it (Application::notify calls it after Application::willSendEvent).
  virtual bool willSendEvent(const Event& event);

  // Responder
  Responder* defaultNextResponder() const override;
  std::string responderDescription() const override;
  void keyDown(const Event& event) override;
  bool performKeyEquivalent(const Event& event) override;
  std::optional<bool> validateUserInterfaceItem(UserInterfaceItem& item) override;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // Called when the outermost live resize begins and ends.
  virtual void liveResizingDidBegin() {}
  virtual void liveResizingDidEnd() {}

 private:
  friend class WindowController;
  friend class Application;
  void setWindowController(WindowController* controller) { windowController_ = controller; }
  void updateWindowTitle();
  void storeFrame();
  void showNextSheet();
  void layOutHosts();
  void becameMain();
  void resignedMain();
  void post(const char* name);

  struct PendingSheet {
    QPointer<QWidget> sheet;
    std::function<void(int)> completion;
  };

  Style style_;
  std::string title_;
  std::string subtitle_;
  std::string identifier_;
  std::string frameAutosaveName_;
  bool restorable_ = false;
  bool closingByCode_ = false;
  bool closed_ = false;
  bool applyingStoredFrame_ = false;
  int liveResizing_ = 0;
  WindowController* windowController_ = nullptr;
  WindowDelegate* delegate_ = nullptr;
  ViewController* contentViewController_ = nullptr;
  QPointer<QAbstractButton> defaultButton_;
  std::shared_ptr<Toolbar> toolbar_;
  QMenuBar* menuBar_ = nullptr;
  std::shared_ptr<void> menuBarToken_;
  QWidget* overlay_ = nullptr;
  QWidget* sheetHost_ = nullptr;
  std::deque<PendingSheet> sheets_;
};

}  // namespace tarnovel::platform::ui
