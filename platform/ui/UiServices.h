#pragma once

// What the user interface takes from its surroundings, gathered in one place
// so that a test can put fakes in: the scheduler whose main queue the UI runs
// on, the notification centre, the user defaults, the beep, the opener of
// web addresses and files, the presenters of alerts, panels and errors, and
// the state of the keyboard and mouse buttons.
//
// The application installs the real services at start; a test installs its
// own for its duration:
//
//   test::UiTest fixture;                 // tests/ui: fakes on a virtual scheduler
//   uiServices().beep();                  // counted by the fake, no sound
//   EXPECT_EQ(fixture.beeper().count(), 1);
//
// Main thread only, except scheduler(), which any thread may read.

#include "platform/core/Error.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel::platform {
class Defaults;
class NotificationCenter;
class Scheduler;
}  // namespace tarnovel::platform

namespace tarnovel::platform::ui {

class Alert;
class FilePanel;
class Window;

class Beeper {
 public:
  virtual ~Beeper() = default;
  virtual void beep() = 0;
};

// Opens web addresses and files with the user's programs.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  // A "http", "https", "mailto" or "file" address; false when nothing opened it.
  virtual bool openUrl(const std::string& url) = 0;
  // Shows the files in the file browser.
  virtual void revealFiles(const std::vector<std::string>& paths) = 0;
};

// The keyboard and the mouse buttons as they are now (not as an event saw them).
class KeyboardState {
 public:
  virtual ~KeyboardState() = default;
  // Modifier-flag bits (Event.h) held now.
  virtual std::uint64_t currentModifierFlags() const = 0;
  // Bit n set while mouse button n is down (0 left, 1 right).
  virtual std::uint32_t pressedMouseButtons() const = 0;
};

// Shows alerts, file panels and errors. The real presenter shows them;
// test::ScriptedPresenter answers from a script. Every call returns at
// once and the completion runs later, on the main queue.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // As a sheet of the window, or application-modal when the window is null.
  // The completion gets the response (Alert.h: kAlertFirstButtonReturn + n).
  virtual void runAlert(std::shared_ptr<Alert> alert, Window* window,
                        std::function<void(int response)> completion) = 0;
  // The completion gets the chosen paths, empty when cancelled.
  virtual void runFilePanel(std::shared_ptr<FilePanel> panel, Window* window,
                            std::function<void(std::vector<std::string> paths)> completion) = 0;
  // An alert for an error (its description and recovery suggestion) with
  // one OK button.
  virtual void presentError(const Error& error, Window* window, std::function<void()> completion) = 0;
};

// None on Linux: the request is only recorded (tests check it).
class HapticFeedback {
 public:
  enum class Pattern { generic, alignment, levelChange };
  virtual ~HapticFeedback() = default;
  virtual void perform(Pattern pattern) = 0;
};

struct UiServices {
  Scheduler* scheduler = nullptr;
  NotificationCenter* notifications = nullptr;
  Defaults* defaults = nullptr;
  std::shared_ptr<Beeper> beeper;
  std::shared_ptr<UrlOpener> urlOpener;
  std::shared_ptr<Presenter> presenter;
  std::shared_ptr<KeyboardState> keyboard;
  std::shared_ptr<HapticFeedback> haptics;

  void beep() const;
  Scheduler& mainScheduler() const { return *scheduler; }

  // The real services: the real scheduler, the default centre, the
  // standard defaults, the system beep and opener, the presenter of real
  // alerts and panels, Qt's keyboard state.
  static UiServices real();
};

// The services in force. Before anything was installed: the real ones.
UiServices& uiServices();
// Changes whenever other services are installed (for what caches them).
std::uint64_t uiServicesGeneration();

// Installs services for its lifetime and restores the ones before after.
class ScopedUiServices {
 public:
  explicit ScopedUiServices(UiServices services);
  ~ScopedUiServices();
  ScopedUiServices(const ScopedUiServices&) = delete;
  ScopedUiServices& operator=(const ScopedUiServices&) = delete;

 private:
  UiServices previous_;
};

}  // namespace tarnovel::platform::ui
