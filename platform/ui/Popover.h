#pragma once

// A popover: content shown next to a rectangle of a view, with an arrow
// pointing at it, in the overlay layer of the view's window (popovers never
// detach into windows of their own).
//
//   auto popover = Popover::make();
//   popover->setContentViewController(&errorsController);
//   popover->setBehavior(Popover::Behavior::transient);
//   popover->show(button->rect(), button, Popover::Edge::bottom);
//
// Behaviours: a transient popover closes on a click anywhere outside it and
// on Escape; a semi-transient one on a click elsewhere in its own window and
// on Escape; an application-defined one only when told. The click that
// closes a popover goes on to what was clicked, except on the view the
// popover points from (so that a button toggling the popover does not open
// it again at once). Main thread only.

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSize>

#include <memory>

class QEvent;
class QObject;
class QWidget;

namespace tarnovel::platform::ui {

class Popover;
class ViewController;

class PopoverDelegate {
 public:
  virtual ~PopoverDelegate() = default;
  virtual bool popoverShouldClose(Popover& popover) {
    (void)popover;
    return true;
  }
  virtual void popoverWillShow(Popover& popover) { (void)popover; }
  virtual void popoverDidShow(Popover& popover) { (void)popover; }
  virtual void popoverWillClose(Popover& popover) { (void)popover; }
  virtual void popoverDidClose(Popover& popover) { (void)popover; }
};

class Popover : public std::enable_shared_from_this<Popover> {
 public:
  enum class Behavior { applicationDefined, transient, semitransient };
  // The side of the positioning rectangle the popover appears on.
  enum class Edge { top, bottom, left, right };

  static std::shared_ptr<Popover> make();
  ~Popover();

  Behavior behavior() const { return behavior_; }
  void setBehavior(Behavior behavior) { behavior_ = behavior; }
  PopoverDelegate* delegate() const { return delegate_; }
  // Not owned.
  void setDelegate(PopoverDelegate* delegate) { delegate_ = delegate; }

  // The content (the caller keeps the controller; a plain view is kept by
  // the popover).
  void setContentViewController(ViewController* controller);
  void setContentView(QWidget* view);
  QWidget* contentView() const { return content_; }
  // Empty: the content's size hint.
  void setContentSize(QSize size) { contentSize_ = size; }

  // Shows the popover by the rectangle (in the view's coordinates). When it
  // does not fit on that side of the window it goes to the opposite side.
  void show(QRect positioningRect, QWidget* positioningView, Edge preferredEdge);
  // Closes without asking the delegate.
  void close();
  // Asks the delegate, then closes.
  void performClose();
  bool isShown() const;
  // The side it appeared on, and its frame in the overlay layer (tests).
  Edge shownEdge() const { return shownEdge_; }
  QWidget* frameWidget() const;

 private:
  Popover() = default;
  friend class PopoverFrame;
  bool handleOutsideEvent(QObject* receiver, const QEvent& event);

  Behavior behavior_ = Behavior::applicationDefined;
  PopoverDelegate* delegate_ = nullptr;
  QPointer<QWidget> content_;
  QSize contentSize_;
  QPointer<QWidget> positioningView_;
  QPointer<QWidget> frame_;
  Edge shownEdge_ = Edge::bottom;
  bool ownsContent_ = false;
};

}  // namespace tarnovel::platform::ui
