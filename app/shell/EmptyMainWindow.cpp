#include "app/shell/EmptyMainWindow.h"

#include "app/shell/ZQWelcomeViewController.h"

#include "platform/ui/Window.h"

#include <QtWidgets/QWidget>

namespace tarnovel {

EmptyMainWindow::EmptyMainWindow() = default;

EmptyMainWindow::~EmptyMainWindow() {
  // The window owns the welcome view: let go of the view before its controller.
  if (window_) {
    if (welcome_ && window_->contentViewController() == welcome_.get()) window_->setContentView(nullptr);
    window_->deleteLater();
  }
  welcome_.reset();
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
  if (mode == displayMode_) return;
  displayMode_ = mode;
  platform::ui::Window* main = window();
  if (mode == DisplayMode::welcomeView) {
    if (!welcome_) welcome_ = std::make_unique<ZQWelcomeViewController>();
    main->setContentViewController(welcome_.get());
    welcome_->viewDidShow();
    return;
  }
  if (welcome_ && main->contentViewController() == welcome_.get()) {
    auto* content = new QWidget();
    content->setMinimumSize(960, 600);
    content->setAutoFillBackground(true);
    main->setContentView(content);
  }
}

void EmptyMainWindow::animateWelcomeThumbnails() {
  if (welcome_ && displayMode_ == DisplayMode::welcomeView) welcome_->animateThumbnails();
}

void EmptyMainWindow::showWindow() {
  if (platform::ui::Window* shown = window()) shown->makeKeyAndOrderFront();
}

}  // namespace tarnovel
