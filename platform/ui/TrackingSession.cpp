#include "platform/ui/TrackingSession.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/MainLoop.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/Window.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <deque>

namespace tarnovel::platform::ui {

namespace {

std::weak_ptr<TrackingSession>& currentSession() {
  static std::weak_ptr<TrackingSession> session;
  return session;
}

bool isModifier(int key) {
  return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
         key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// Takes the application's input while a session runs.
class InputFilter final : public QObject {
 public:
  explicit InputFilter(std::function<bool(QObject*, QEvent*)> filter) : filter_(std::move(filter)) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* receiver, QEvent* event) override { return filter_(receiver, event); }

 private:
  std::function<bool(QObject*, QEvent*)> filter_;
};

}  // namespace

struct TrackingSession::State {
  QPointer<QWidget> view;
  std::unique_ptr<InputFilter> filter;
  std::unique_ptr<EventTrackingScope> tracking;
  std::shared_ptr<RunLoopTimer> periodic;
  // Keys pressed meanwhile, delivered after the end.
  std::deque<std::pair<QPointer<QWidget>, std::unique_ptr<QKeyEvent>>> heldKeys;
};

std::shared_ptr<TrackingSession> TrackingSession::begin(QWidget* view, const Event& mouseDown, EventMask mask,
                                                        Handler handler, std::function<void()> ended) {
  if (auto running = current()) running->end();
  std::shared_ptr<TrackingSession> session(new TrackingSession());
  session->state_ = std::make_unique<State>();
  session->state_->view = view;
  session->mask_ = mask;
  session->handler_ = std::move(handler);
  session->ended_ = std::move(ended);
  session->lastMouse_ = mouseDown;
  session->tracking_ = true;
  session->state_->tracking = std::make_unique<EventTrackingScope>();
  std::weak_ptr<TrackingSession> weak = session;
  session->state_->filter = std::make_unique<InputFilter>([weak](QObject* receiver, QEvent* event) {
    auto self = weak.lock();
    if (!self || !self->tracking_ || !receiver->isWidgetType()) return false;
    QWidget* view = self->state_->view;
    switch (event->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        Event translated = Event::fromQt(*mouse, view != nullptr ? view : static_cast<QWidget*>(receiver));
        if (view != nullptr) {
          const QPointF inWindow = view->window()->mapFromGlobal(mouse->globalPosition());
          translated.locationInWindow = {inWindow.x(), inWindow.y()};
        }
        self->lastMouse_ = translated;
        self->deliver(translated);
        return true;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
        return true;
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isModifier(key->key())) {
          Event flags = Event::fromQt(*key, view);
          flags.locationInWindow = self->lastMouse_.locationInWindow;
          self->lastMouse_.modifierFlags = flags.modifierFlags;
          self->deliver(flags);
        } else {
          self->state_->heldKeys.emplace_back(
              static_cast<QWidget*>(receiver),
              std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                          key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                          key->isAutoRepeat(), key->count()));
        }
        return true;
      }
      case QEvent::ShortcutOverride:
        return true;
      default:
        return false;
    }
  });
  if (view != nullptr) view->grabMouse();
  currentSession() = session;
  return session;
}

std::shared_ptr<TrackingSession> TrackingSession::current() {
  auto session = currentSession().lock();
  return session && session->tracking_ ? session : nullptr;
}

TrackingSession::~TrackingSession() {
  if (tracking_) end();
}

QWidget* TrackingSession::view() const {
  return state_ ? state_->view.data() : nullptr;
}

void TrackingSession::deliver(const Event& event) {
  if (!tracking_ || (mask_ & eventMask(event.type)) == 0 || !handler_) return;
  auto self = shared_from_this();
  if (handler_(event) == stop) end();
}

void TrackingSession::startPeriodicEvents(double delaySeconds, double periodSeconds) {
  stopPeriodicEvents();
  Scheduler& scheduler = uiServices().mainScheduler();
  const std::uint64_t period = std::max<std::uint64_t>(1, nanosFromSeconds(periodSeconds));
  std::weak_ptr<TrackingSession> weak = weak_from_this();
  state_->periodic = scheduler.mainRunLoop().addTimer(
      scheduler.now() + nanosFromSeconds(delaySeconds), period, {kEventTrackingRunLoopMode},
      [weak](RunLoopTimer&) {
        auto self = weak.lock();
        if (!self || !self->tracking_) return;
        Event periodic = Event::make(EventType::periodic);
        periodic.locationInWindow = self->lastMouse_.locationInWindow;
        periodic.window = self->lastMouse_.window;
        periodic.modifierFlags = {uiServices().keyboard ? uiServices().keyboard->currentModifierFlags()
                                                        : self->lastMouse_.modifierFlags.bits};
        self->deliver(periodic);
      });
}

void TrackingSession::stopPeriodicEvents() {
  if (state_ && state_->periodic) {
    state_->periodic->invalidate();
    state_->periodic.reset();
  }
}

void TrackingSession::end() {
  if (!tracking_) return;
  tracking_ = false;
  auto self = weak_from_this().lock();
  stopPeriodicEvents();
  state_->filter.reset();
  if (state_->view) state_->view->releaseMouse();
  state_->tracking.reset();
  if (ended_) {
    auto ended = std::move(ended_);
    ended_ = nullptr;
    ended();
  }
  // The keys pressed meanwhile arrive now, in their order.
  auto held = std::move(state_->heldKeys);
  state_->heldKeys.clear();
  for (auto& [target, key] : held)
    if (target) QCoreApplication::postEvent(target, key.release());
}

bool autoscroll(QWidget* view, const Event& event) {
  if (view == nullptr) return false;
  QAbstractScrollArea* area = nullptr;
  for (QWidget* w = view->parentWidget(); w != nullptr && area == nullptr; w = w->parentWidget())
    area = qobject_cast<QAbstractScrollArea*>(w);
  if (area == nullptr) return false;
  QWidget* viewport = area->viewport();
  const QPoint inViewport = viewport->mapFrom(
      view->window(),
      QPoint(static_cast<int>(event.locationInWindow.x), static_cast<int>(event.locationInWindow.y)));
  const QRect visible = viewport->rect();
  int dx = 0, dy = 0;
  if (inViewport.x() < visible.left()) dx = inViewport.x() - visible.left();
  if (inViewport.x() > visible.right()) dx = inViewport.x() - visible.right();
  if (inViewport.y() < visible.top()) dy = inViewport.y() - visible.top();
  if (inViewport.y() > visible.bottom()) dy = inViewport.y() - visible.bottom();
  bool scrolled = false;
  for (auto [bar, delta] :
       {std::pair{area->horizontalScrollBar(), dx}, std::pair{area->verticalScrollBar(), dy}}) {
    if (bar == nullptr || delta == 0) continue;
    const int before = bar->value();
    bar->setValue(std::clamp(before + delta, bar->minimum(), bar->maximum()));
    scrolled = scrolled || bar->value() != before;
  }
  return scrolled;
}

namespace {
std::size_t& cursorDepth() {
  static std::size_t depth = 0;
  return depth;
}
}  // namespace

void CursorStack::push(const QCursor& cursor) {
  QGuiApplication::setOverrideCursor(cursor);
  ++cursorDepth();
}

void CursorStack::pop() {
  if (cursorDepth() == 0) return;
  QGuiApplication::restoreOverrideCursor();
  --cursorDepth();
}

void CursorStack::set(const QCursor& cursor) {
  if (cursorDepth() == 0)
    push(cursor);
  else
    QGuiApplication::changeOverrideCursor(cursor);
}

std::size_t CursorStack::depth() {
  return cursorDepth();
}

}  // namespace tarnovel::platform::ui
