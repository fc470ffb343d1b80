#include "platform/ui/View.h"

#include "platform/ui/Event.h"
#include "platform/ui/Menu.h"

#include <QtCore/QCoreApplication>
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

View* View::hitTest(QPointF) {
  return this;
}

int View::addTrackingArea(QRectF rect, unsigned options) {
  trackingAreas_.push_back({nextTrackingArea_, rect, options, false});
  setMouseTracking(true);
  return nextTrackingArea_++;
}

void View::removeTrackingArea(int id) {
  std::erase_if(trackingAreas_, [id](const TrackingArea& area) { return area.id == id; });
}

void View::removeAllTrackingAreas() {
  trackingAreas_.clear();
}

void View::updateTrackingAreas(QPointF point, bool present, const Event& source) {
  for (auto& area : trackingAreas_) {
    const QRectF rect = (area.options & TrackingArea::inVisibleRect) ? QRectF(this->rect()) : area.rect;
    const bool inside = present && rect.contains(point);
    if (inside != area.inside) {
      area.inside = inside;
      if (area.options & TrackingArea::enteredAndExited) {
        Event event = source;
        event.type = inside ? EventType::mouseEntered : EventType::mouseExited;
        inside ? mouseEntered(event) : mouseExited(event);
      }
    } else if (inside && present && (area.options & TrackingArea::mouseMoved)) {
      mouseMoved(source);
    }
  }
}

// A click the view lets through goes to the widget below it (or to the view
// its hitTest names), and so do the drags and the release that follow.
bool View::forwardMouse(QMouseEvent* event) {
  QWidget* target = nullptr;
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
    forwardedTo_.clear();
    View* taker = hitTest(event->position());
    if (taker == this) return false;
    if (taker != nullptr) {
      target = taker;
    } else {
      QWidget* window = this->window();
      const bool wasTransparent = testAttribute(Qt::WA_TransparentForMouseEvents);
      setAttribute(Qt::WA_TransparentForMouseEvents, true);
      target = window->childAt(window->mapFromGlobal(event->globalPosition().toPoint()));
      setAttribute(Qt::WA_TransparentForMouseEvents, wasTransparent);
      if (target == nullptr) target = window;
    }
    forwardedTo_ = target;
  } else {
    target = forwardedTo_;
    if (target == nullptr) return false;
    if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton) forwardedTo_.clear();
  }
  if (target == nullptr || target == this) return false;
  QMouseEvent forwarded(event->type(), target->mapFromGlobal(event->globalPosition()),
                        event->globalPosition(), event->button(), event->buttons(), event->modifiers());
  forwarded.setTimestamp(event->timestamp());
  QCoreApplication::sendEvent(target, &forwarded);
  return true;
}

bool View::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
      if (forwardMouse(static_cast<QMouseEvent*>(event))) return true;
      break;
    default:
      break;
  }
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
  const Event event = Event::fromQt(*qtEvent, this);
  if (qtEvent->buttons() == Qt::NoButton && !trackingAreas_.empty()) {
    updateTrackingAreas(qtEvent->position(), true, event);
    qtEvent->accept();
    return;
  }
  dispatchMouse(event);
  qtEvent->accept();
}

void View::wheelEvent(QWheelEvent* qtEvent) {
  scrollWheel(Event::fromQt(*qtEvent, this));
  qtEvent->accept();
}

void View::enterEvent(QEnterEvent* qtEvent) {
  // With tracking areas the moves tell which part the mouse entered.
  if (!trackingAreas_.empty()) return;
  Event event = Event::make(EventType::mouseEntered);
  event.locationInWindow = {qtEvent->scenePosition().x(), qtEvent->scenePosition().y()};
  mouseEntered(event);
}

void View::leaveEvent(QEvent*) {
  if (!trackingAreas_.empty()) {
    updateTrackingAreas({}, false, Event::make(EventType::mouseExited));
    return;
  }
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
