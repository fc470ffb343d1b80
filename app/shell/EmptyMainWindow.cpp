#include "app/shell/EmptyMainWindow.h"

#include "platform/ui/Window.h"

#include <QtWidgets/QWidget>

namespace tarnovel {

EmptyMainWindow::~EmptyMainWindow() {
  if (window_) window_->deleteLater();
}

platform::ui::Window* EmptyMainWindow::window() {
  if (!window_) {
    auto* window = new platform::ui::Window();
    window->setTitle("Tarnovel");
    auto* content = new QWidget();
    content->setMinimumSize(960, 600);
    content->setAutoFillBackground(true);
    window->setContentView(content);
    window->setFrameAutosaveName("MainWindow");
    window_ = window;
  }
  return window_;
}

void EmptyMainWindow::changeDisplayMode(DisplayMode mode, bool) {
  displayMode_ = mode;
}

void EmptyMainWindow::showWindow() {
  if (platform::ui::Window* shown = window()) shown->makeKeyAndOrderFront();
}

}  // namespace tarnovel
