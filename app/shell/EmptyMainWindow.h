#pragma once

// The main window until the main window's own screens exist: a document
// window with the main menu that shows the welcome screen in the welcome
// display mode and stays empty in the others; the application shows it at
// start and the user can close or quit from it. It keeps its frame under
// "MainWindow", as the real window will, so that a later version sees that
// the application has run before.
//
// Main thread only.

#include "app/shell/ShellServices.h"

#include <QtCore/QPointer>

#include <memory>

namespace tarnovel {

class ZQWelcomeViewController;

class EmptyMainWindow final : public MainWindowService {
 public:
  EmptyMainWindow();
  ~EmptyMainWindow() override;

  platform::ui::Window* window() override;
  std::optional<DisplayMode> displayMode() const override { return displayMode_; }
  void changeDisplayMode(DisplayMode mode, bool animated) override;
  void showWindow() override;
  void animateWelcomeThumbnails() override;

  ZQWelcomeViewController* welcomeViewController() const { return welcome_.get(); }

 private:
  QPointer<platform::ui::Window> window_;
  std::unique_ptr<ZQWelcomeViewController> welcome_;
  DisplayMode displayMode_ = DisplayMode::nothing;
};

}  // namespace tarnovel
