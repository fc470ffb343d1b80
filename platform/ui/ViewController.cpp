#include "platform/ui/ViewController.h"

#include "platform/log/Assert.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtCore/QEvent>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace tarnovel::platform::ui {

namespace {
constexpr const char* kControllerProperty = "tarnovel.viewController";
}

// Tells a view controller when its view is shown in and hidden from a window.
class ViewAppearanceWatcher final : public QObject {
 public:
  ViewAppearanceWatcher(ViewController* controller, QWidget* view) : QObject(view), controller_(controller) {
    view->installEventFilter(this);
  }
  void forget() { controller_ = nullptr; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (controller_ == nullptr) return false;
    if (event->type() == QEvent::Show && !controller_->appeared_) {
      controller_->viewWillAppear();
      controller_->appeared_ = true;
      controller_->viewDidAppear();
    } else if (event->type() == QEvent::Hide && controller_->appeared_) {
      controller_->viewWillDisappear();
      controller_->appeared_ = false;
      controller_->viewDidDisappear();
    }
    return false;
  }

 private:
  ViewController* controller_;
};

ViewController::ViewController() = default;

ViewController::~ViewController() {
  if (parent_ != nullptr) parent_->removeChild(this);
  for (ViewController* child : children_) child->parent_ = nullptr;
  if (QWidget* view = view_.data()) {
    view->setProperty(kControllerProperty, QVariant());
    for (QObject* child : view->children())
      if (auto* watcher = dynamic_cast<ViewAppearanceWatcher*>(child)) watcher->forget();
    if (view->parentWidget() == nullptr) delete view;
  }
}

QWidget* ViewController::view() {
  if (view_) return view_.data();
  if (loading_) fatal("ViewController::view() was called while its view was being made");
  loading_ = true;
  QWidget* view = makeView();
  loading_ = false;
  if (view == nullptr) fatal("ViewController::makeView() returned no view");
  view_ = view;
  view->setProperty(kControllerProperty, QVariant::fromValue(static_cast<void*>(this)));
  new ViewAppearanceWatcher(this, view);
  viewDidLoad();
  return view;
}

QWidget* ViewController::makeView() {
  return new QWidget();
}

ViewController* ViewController::controllerOfView(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  const QVariant value = widget->property(kControllerProperty);
  if (!value.isValid()) return nullptr;
  return static_cast<ViewController*>(value.value<void*>());
}

void ViewController::addChild(ViewController* child) {
  if (child == nullptr || child == this) return;
  if (child->parent_ != nullptr) child->parent_->removeChild(child);
  children_.push_back(child);
  child->parent_ = this;
}

void ViewController::removeChild(ViewController* child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  children_.erase(it);
  child->parent_ = nullptr;
}

void ViewController::presentAsSheet(ViewController* controller, std::function<void(int)> completion) {
  if (controller == nullptr) return;
  Window* window = Window::of(view());
  if (window == nullptr) {
    uiServices().beep();
    return;
  }
  window->beginSheet(controller->view(), std::move(completion));
}

void ViewController::dismiss(ViewController* controller, int response) {
  if (controller == nullptr || !controller->isViewLoaded()) return;
  if (Window* window = Window::of(view())) window->endSheet(controller->view(), response);
}

Responder* ViewController::defaultNextResponder() const {
  if (!view_) return nullptr;
  // The responders enclosing the view; the view itself comes before this
  // controller when it is a responder (responderForWidget).
  return responderForWidget(view_->parentWidget());
}

std::string ViewController::responderDescription() const {
  return title_.empty() ? Responder::responderDescription() : "ViewController \"" + title_ + "\"";
}

// -- WindowController

WindowController::WindowController() = default;

WindowController::~WindowController() {
  if (Window* window = window_.data()) {
    window->setWindowController(nullptr);
    window->closeWindow();
    delete window;
  }
}

Window* WindowController::window() {
  if (window_) return window_.data();
  if (loading_) fatal("WindowController::window() was called while its window was being made");
  loading_ = true;
  Window* window = makeWindow();
  loading_ = false;
  if (window == nullptr) fatal("WindowController::makeWindow() returned no window");
  window_ = window;
  window->setWindowController(this);
  windowDidLoad();
  return window;
}

bool WindowController::isWindowLoaded() const {
  return !window_.isNull();
}

Window* WindowController::makeWindow() {
  return new Window();
}

void WindowController::showWindow(UserInterfaceItem*) {
  window()->makeKeyAndOrderFront();
}

void WindowController::close() {
  if (window_) window_->closeWindow();
}

Responder* WindowController::defaultNextResponder() const {
  if (window_ && window_->delegate() != nullptr)
    if (auto* delegate = dynamic_cast<Responder*>(window_->delegate());
        delegate != nullptr && delegate != this)
      return delegate;
  return nullptr;
}

std::string WindowController::responderDescription() const {
  return "WindowController";
}

}  // namespace tarnovel::platform::ui
