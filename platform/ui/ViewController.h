#pragma once

// View controllers and window controllers: responders that own a view built
// in code on first access, or a window made on first access.
//
//   class PresetListController : public ViewController {
//    protected:
//     QWidget* makeView() override {            // runs once, on the first view()
//       auto* list = new QWidget();
//       ...
//       return list;
//     }
//     void viewDidLoad() override { observeThePresets(); }
//   };
//
//   class PrefsWindowController : public WindowController {
//    protected:
//     Window* makeWindow() override { return new Window(); }
//     void windowDidLoad() override { window()->setContentViewController(&tabs_); }
//   };
//   controller.showWindow(nullptr);
//
// In the responder chain a controller comes right after its view (or its
// window). A view controller's view lives in the widget tree: when the
// controller goes first, a view without parent goes with it; a view in a
// parent stays and just loses its controller. A window controller owns its
// window and closes and deletes it when it goes.
//
// Main thread only.

#include "platform/ui/Responder.h"

#include <QtCore/QPointer>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace tarnovel::platform::ui {

class Popover;
class Window;

class ViewController : public Responder {
 public:
  ViewController();
  ~ViewController() override;

  // The view, built on first access.
  QWidget* view();
  bool isViewLoaded() const { return !view_.isNull(); }
  // The controller whose view the widget is, null when none.
  static ViewController* controllerOfView(const QWidget* widget);

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

  // Children: controllers of views inside this one.
  const std::vector<ViewController*>& children() const { return children_; }
  void addChild(ViewController* child);
  void removeChild(ViewController* child);
  ViewController* parent() const { return parent_; }

  // Shows another controller's view as a sheet of this view's window; the
  // completion runs when it is dismissed.
  void presentAsSheet(ViewController* controller, std::function<void(int response)> completion = {});
  // Ends a sheet shown by presentAsSheet.
  void dismiss(ViewController* controller, int response = 0);

  // Appearance hooks, called when the view is shown in or hidden from a
  // visible window.
  virtual void viewWillAppear() {}
  virtual void viewDidAppear() {}
  virtual void viewWillDisappear() {}
  virtual void viewDidDisappear() {}

  Responder* defaultNextResponder() const override;
  std::string responderDescription() const override;

 protected:
  // Builds the view; called once, on the first view(). The default makes
  // an empty widget.
  virtual QWidget* makeView();
  // After makeView.
  virtual void viewDidLoad() {}

 private:
  friend class ViewAppearanceWatcher;
  QPointer<QWidget> view_;
  std::string title_;
  std::vector<ViewController*> children_;
  ViewController* parent_ = nullptr;
  bool loading_ = false;
  bool appeared_ = false;
};

class WindowController : public Responder {
 public:
  WindowController();
  ~WindowController() override;

  // The window, made on first access.
  Window* window();
  bool isWindowLoaded() const;
  // Makes the window key and brings it to the front.
  virtual void showWindow(UserInterfaceItem* sender);
  void close();

  Responder* defaultNextResponder() const override;
  std::string responderDescription() const override;

 protected:
  virtual Window* makeWindow();
  virtual void windowDidLoad() {}

 private:
  QPointer<Window> window_;
  bool loading_ = false;
};

}  // namespace tarnovel::platform::ui
