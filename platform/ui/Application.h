#pragma once

// The application object: Qt's application with the behaviour the views and
// controllers expect of theirs.
//
// - Every input event passes willSendEvent first (a subclass may consume it),
//   then the window's own hook, then the key equivalents (the key window's
//   views, then the main menu; after validation), then Qt's normal dispatch.
// - Actions: sendAction sends an action to a target or along the responder
//   chains of the key and the main window, then to the application and its
//   delegate; validateItem tells whether a menu or toolbar item may be used.
// - Launching runs four stages on the main thread: the delegate exists
//   (made by the caller), applicationWillFinishLaunching (before the loop
//   runs), applicationDidFinishLaunching (on the loop's first turn), and
//   the end of window restoration (frames come back, restorers reopen the
//   windows that were open, then the delegate's applicationDidFinish-
//   RestoringWindows and the notification kApplicationDidFinishRestoring-
//   WindowsNotification). Files named on the command line become open-file
//   requests between the first two. launch() runs them all at once (tests).
// - terminate asks the delegate, which may answer later
//   (replyToApplicationShouldTerminate); SIGTERM, SIGINT and the session
//   manager's quit take the same path as the Quit menu item ("terminate:").
// - The last window closing does not quit.
//
//   int main(int argc, char** argv) {
//     Application application(argc, argv);
//     AppDelegate delegate;
//     application.setDelegate(&delegate);
//     application.setMainMenu(makeMainMenu());
//     return application.run();
//   }
//
// Look: the Fusion style, DejaVu Sans at 13 pixels (small text 11), one
// point is one device-independent pixel. Buttons, sliders and other controls
// take the keyboard focus by Tab only, never by a click.
//
// Main thread only.

#include "platform/ui/Event.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/Responder.h"

#include <QtWidgets/QApplication>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel::platform::ui {

class Menu;
class Window;

inline constexpr const char* kApplicationDidFinishRestoringWindowsNotification =
    "ApplicationDidFinishRestoringWindows";
inline constexpr const char* kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActive";
inline constexpr const char* kApplicationDidResignActiveNotification = "ApplicationDidResignActive";
inline constexpr const char* kApplicationWillTerminateNotification = "ApplicationWillTerminate";

// The font sizes of the look, in pixels.
inline constexpr int kSystemFontSize = 13;
inline constexpr int kSmallSystemFontSize = 11;

class ApplicationDelegate : public Responder {
 public:
  enum class TerminateReply { now, cancel, later };

  virtual void applicationWillFinishLaunching() {}
  // Files named on the command line (and later open requests).
  virtual void openFiles(const std::vector<std::filesystem::path>& paths) { (void)paths; }
  virtual void applicationDidFinishLaunching() {}
  virtual void applicationDidFinishRestoringWindows() {}
  // `later`: the delegate answers with replyToApplicationShouldTerminate.
  virtual TerminateReply applicationShouldTerminate() { return TerminateReply::now; }
  virtual void applicationWillTerminate() {}
  virtual void applicationDidBecomeActive() {}
  virtual void applicationDidResignActive() {}
};

// Reopens a window that was open when the application last ended. It calls
// the completion with the window, or null when it cannot.
using WindowRestorer =
    std::function<void(const std::string& identifier, std::function<void(Window*)> completion)>;

class Application : public QApplication, public Responder {
 public:
  // Attaches the UI scheduler's main run loop (uiServices().scheduler, the
  // real one by default) to Qt's loop.
  Application(int& argc, char** argv);
  ~Application() override;

  // The one instance, null when none exists.
  static Application* shared();

  ApplicationDelegate* delegate() const;
  // Not owned.
  void setDelegate(ApplicationDelegate* delegate);

  // Runs the launch stages, then Qt's loop until terminated; the exit status.
  int run();
  // The launch stages alone (tests, and run()). `arguments` are the command
  // line without the program; those that name files become open requests.
  void launch(const std::vector<std::string>& arguments = {});
  bool didFinishLaunching() const { return didFinishLaunching_; }
  bool didFinishRestoringWindows() const { return didFinishRestoringWindows_; }

  // -- events

  // Every input event before it is dispatched; true consumes it.
  virtual bool willSendEvent(const Event& event);
  bool notify(QObject* receiver, QEvent* event) override;
  // The event being dispatched now, null outside a dispatch.
  const Event* currentEvent() const { return currentEvent_; }

  // -- actions

  // Sends the action to the target (it must take the action), or, without
  // a target, to the first responder that takes it in the key window's
  // chain, then the main window's, then the application and its delegate.
  // True when the action was performed.
  virtual bool sendAction(std::string_view action, Responder* target, UserInterfaceItem* sender);
  // Who would receive the action; null when nobody.
  Responder* targetForAction(std::string_view action, Responder* target = nullptr) const;
  // Whether the item may be used: its receiver validates it; an item whose
  // action nobody takes is disabled.
  bool validateItem(UserInterfaceItem& item, Responder* target) const;

  // -- windows

  Window* keyWindow() const;
  Window* mainWindow() const;
  // Our windows, front to back as far as Qt knows.
  std::vector<Window*> windows() const;
  bool isActive() const { return active_; }

  // The menu shown by every window with a menu bar.
  const std::shared_ptr<Menu>& mainMenu() const { return mainMenu_; }
  void setMainMenu(std::shared_ptr<Menu> menu);

  void beep();

  // -- restoration

  void registerWindowRestorer(std::string identifier, WindowRestorer restorer);
  // Records which restorable windows are open (at each change of them and
  // at terminate), so that the next launch reopens them.
  void saveRestorableState();

  // -- termination

  virtual void terminate(UserInterfaceItem* sender);
  void replyToApplicationShouldTerminate(bool shouldTerminate);
  bool isTerminating() const { return terminating_; }
  // Forgets a finished termination (tests that play several quits in one
  // process).
  void resetTermination();
  // Forgets a finished launch (tests that play several launches in one
  // process).
  void resetLaunch();

  // Internal: windows tell the application about themselves.
  void windowDidBecomeKey(Window* window);
  void windowDidResignKey(Window* window);
  void windowWillClose(Window* window);
  void windowDidOpen(Window* window);
  void windowDestroyed(Window* window);

 private:
  void beginLaunching(const std::vector<std::string>& arguments);
  void finishLaunching();
  bool dispatchKeyEquivalent(const Event& event, QWidget* receiver);
  void finishTermination();
  void restoreWindows();
  void setActive(bool active);
  void installSignalHandlers();

  ApplicationDelegate* delegate_ = nullptr;
  std::unique_ptr<MainLoopAttachment> mainLoop_;
  std::shared_ptr<Menu> mainMenu_;
  std::vector<std::unique_ptr<EventTrackingScope>> menuTracking_;
  std::vector<QObject*> openMenus_;
  std::map<std::string, WindowRestorer, std::less<>> restorers_;
  Window* keyWindow_ = nullptr;
  Window* mainWindow_ = nullptr;
  const Event* currentEvent_ = nullptr;
  int notifyDepth_ = 0;
  bool didFinishLaunching_ = false;
  bool didFinishRestoringWindows_ = false;
  bool terminating_ = false;
  bool awaitingTerminateReply_ = false;
  bool active_ = false;
};

}  // namespace tarnovel::platform::ui
