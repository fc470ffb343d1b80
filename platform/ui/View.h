#pragma once

// A widget that is a responder: Qt's input events arrive as Events in the
// responder methods (mouseDown, keyDown, scrollWheel, ...), and whatever a
// view does not handle goes on along the responder chain (its controller,
// the views around it, the window, ...). Views are built in code.
//
//   class FaderView : public View {
//    public:
//     void mouseDown(const Event& event) override { beginDrag(event.locationInWindow); }
//     void keyDown(const Event& event) override {
//       if (!interpretKeyEvent(event)) View::keyDown(event);   // "moveUp:" and the like
//     }
//     bool acceptsFirstResponder() const override { return true; }
//   };
//
// A right click (or a Control click) shows menuForEvent as a context menu
// when the view has one. Main thread only.

#include "platform/ui/Responder.h"

#include <QtWidgets/QWidget>

namespace tarnovel::platform::ui {

class View : public QWidget, public Responder {
 public:
  explicit View(QWidget* parent = nullptr);

  // Whether the view takes the keyboard focus; the focus policy follows
  // (Tab only: a click never focuses a view unless it says so in
  // acceptsFirstMouseFocus).
  bool acceptsFirstResponder() const override { return false; }
  virtual bool acceptsFirstMouseFocus() const { return false; }
  virtual void becomeFirstResponder() {}
  virtual void resignFirstResponder() {}

  Responder* defaultNextResponder() const override;
  std::string responderDescription() const override;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void dispatchMouse(const Event& event);
  bool focusPolicySet_ = false;
};

}  // namespace tarnovel::platform::ui
