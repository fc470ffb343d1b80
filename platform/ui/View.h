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
// when the view has one.
//
// hitTest decides who takes a click on the view: the view itself (the
// default), another view, or none, which lets the click through to the
// widget below (a transparent overlay answers none outside its shapes).
// Tracking areas report the mouse entering, leaving and moving in parts of
// the view without a button held:
//
//   addTrackingArea(rect(), TrackingArea::enteredAndExited | TrackingArea::inVisibleRect);
//
// Main thread only.

#include "platform/ui/Responder.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <vector>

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

  // The view taking a click at the point (in this view's coordinates);
  // null lets it through to what lies below.
  virtual View* hitTest(QPointF point);

  struct TrackingArea {
    static constexpr unsigned enteredAndExited = 1;
    static constexpr unsigned mouseMoved = 2;
    // The rectangle is the view's bounds, whatever they become.
    static constexpr unsigned inVisibleRect = 0x200;
    int id = 0;
    QRectF rect;
    unsigned options = 0;
    bool inside = false;
  };
  int addTrackingArea(QRectF rect, unsigned options);
  void removeTrackingArea(int id);
  void removeAllTrackingAreas();
  const std::vector<TrackingArea>& trackingAreas() const { return trackingAreas_; }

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
  bool forwardMouse(QMouseEvent* event);
  void updateTrackingAreas(QPointF point, bool present, const Event& source);

  bool focusPolicySet_ = false;
  QPointer<QWidget> forwardedTo_;
  std::vector<TrackingArea> trackingAreas_;
  int nextTrackingArea_ = 1;
};

}  // namespace tarnovel::platform::ui
