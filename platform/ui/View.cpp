#include "platform/ui/View.h"

#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>

namespace tarnovel::platform::ui {

View::View(QWidget* parent) : QWidget(parent) {}

Responder* View::defaultNextResponder() const {
  return responderAboveWidget(this);
}

std::string View::responderDescription() const {
  const QString name = objectName();
  return name.isEmpty() ? Responder::responderDescription() : "View \"" + name.toStdString() + "\"";
}

bool View::event(QEvent* event) {
  // The focus policy follows the responder's answer, once the subclass is
  // complete (the first polish).
  if (event->type() == QEvent::Polish && !focusPolicySet_) {
    focusPolicySet_ = true;
    if (acceptsFirstResponder()) setFocusPolicy(acceptsFirstMouseFocus() ? Qt::StrongFocus : Qt::TabFocus);
  }
  return QWidget::event(event);
}

void View::keyPressEvent(QKeyEvent* qtEvent) {
  const Event event = Event::fromQt(*qtEvent, this);
  if (event.type == EventType::flagsChanged)
    flagsChanged(event);
  else
    keyDown(event);
  qtEvent->accept();
}

void View::keyReleaseEvent(QKeyEvent* qtEvent) {
  const Event event = Event::fromQt(*qtEvent, this);
  if (event.type == EventType::flagsChanged)
    flagsChanged(event);
  else
    keyUp(event);
  qtEvent->accept();
}

void View::dispatchMouse(const Event& event) {
  switch (event.type) {
    case EventType::leftMouseDown:
      if (event.isContextClick())
        if (auto menu = menuForEvent(event)) {
          menu->popUpContextMenu(event, this);
          return;
        }
      mouseDown(event);
      break;
    case EventType::leftMouseUp:
      mouseUp(event);
      break;
    case EventType::leftMouseDragged:
      mouseDragged(event);
      break;
    case EventType::mouseMoved:
      mouseMoved(event);
      break;
    case EventType::rightMouseDown:
      rightMouseDown(event);
      break;
    case EventType::rightMouseUp:
      rightMouseUp(event);
      break;
    case EventType::rightMouseDragged:
      rightMouseDragged(event);
      break;
    case EventType::otherMouseDown:
      otherMouseDown(event);
      break;
    case EventType::otherMouseUp:
      otherMouseUp(event);
      break;
    case EventType::otherMouseDragged:
      otherMouseDragged(event);
      break;
    default:
      break;
  }
}

void View::mousePressEvent(QMouseEvent* qtEvent) {
  dispatchMouse(Event::fromQt(*qtEvent, this));
  qtEvent->accept();
}

void View::mouseDoubleClickEvent(QMouseEvent* qtEvent) {
  dispatchMouse(Event::fromQt(*qtEvent, this));
  qtEvent->accept();
}

void View::mouseReleaseEvent(QMouseEvent* qtEvent) {
  dispatchMouse(Event::fromQt(*qtEvent, this));
  qtEvent->accept();
}

void View::mouseMoveEvent(QMouseEvent* qtEvent) {
  dispatchMouse(Event::fromQt(*qtEvent, this));
  qtEvent->accept();
}

void View::wheelEvent(QWheelEvent* qtEvent) {
  scrollWheel(Event::fromQt(*qtEvent, this));
  qtEvent->accept();
}

void View::enterEvent(QEnterEvent* qtEvent) {
  Event event = Event::make(EventType::mouseEntered);
  event.locationInWindow = {qtEvent->scenePosition().x(), qtEvent->scenePosition().y()};
  mouseEntered(event);
}

void View::leaveEvent(QEvent*) {
  mouseExited(Event::make(EventType::mouseExited));
}

void View::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  becomeFirstResponder();
}

void View::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  resignFirstResponder();
}

}  // namespace tarnovel::platform::ui
