#pragma once

// The main window until the main window's own screens exist: an empty
// document window with the main menu, which the application shows at start
// and which the user can close or quit from. It keeps its frame under
// "MainWindow", as the real window will, so that a later version sees that
// the application has run before.
//
// Main thread only.

#include "app/shell/ShellServices.h"

#include <QtCore/QPointer>

namespace tarnovel {

class EmptyMainWindow final : public MainWindowService {
 public:
  EmptyMainWindow() = default;
  ~EmptyMainWindow() override;

  platform::ui::Window* window() override;
  std::optional<DisplayMode> displayMode() const override { return displayMode_; }
  void changeDisplayMode(DisplayMode mode, bool animated) override;
  void showWindow() override;

 private:
  QPointer<platform::ui::Window> window_;
  DisplayMode displayMode_ = DisplayMode::nothing;
};

}  // namespace tarnovel
