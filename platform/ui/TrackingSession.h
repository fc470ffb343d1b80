#pragma once

// Mouse tracking without a nested loop. Where a view would take the next
// events itself until the mouse goes up, it begins a session in its
// mouse-down handler; the session hands it the events of its mask until the
// handler says stop, and what came after the loop runs in the end handler:
//
//   void mouseDown(const Event& down) override {
//     beginDrag(down);
//     auto session = TrackingSession::begin(this, down,
//         eventMask(EventType::leftMouseUp) | eventMask(EventType::leftMouseDragged) |
//             eventMask(EventType::flagsChanged) | eventMask(EventType::periodic),
//         [this](const Event& event) {
//           if (event.type == EventType::periodic) autoscrollIfNeeded();
//           update(event);
//           return event.type == EventType::leftMouseUp ? TrackingSession::stop :
//           TrackingSession::keepTracking;
//         },
//         [this] { endDrag(); });
//     session->startPeriodicEvents(0, 0.05);
//   }
//
// While a session runs: the mouse is grabbed (moves and the release come to
// it wherever the mouse is), the run loop is in the event-tracking mode,
// other mouse buttons and the scroll wheel are ignored, and keys other than
// modifiers are held back and delivered after the session ended. Periodic
// events come from a timer of the UI scheduler's main run loop, with the
// last mouse position and the modifiers held now.
//
// Also here: autoscroll of the scroll area around a view, and the cursor
// stack. Main thread only.

#include "platform/ui/Event.h"

#include <QtGui/QCursor>

#include <functional>
#include <memory>

class QWidget;

namespace tarnovel::platform::ui {

class TrackingSession : public std::enable_shared_from_this<TrackingSession> {
 public:
  enum Verdict { keepTracking, stop };
  using Handler = std::function<Verdict(const Event&)>;

  // Begins tracking for the view; the mouse-down event is not handed to
  // the handler (the caller has it). Ends a session already running first.
  static std::shared_ptr<TrackingSession> begin(QWidget* view, const Event& mouseDown, EventMask mask,
                                                Handler handler, std::function<void()> ended = {});
  // The session running now, null when none.
  static std::shared_ptr<TrackingSession> current();

  ~TrackingSession();

  void startPeriodicEvents(double delaySeconds, double periodSeconds);
  void stopPeriodicEvents();
  // Ends the session now (the end handler runs, held-back keys follow).
  void end();
  bool isTracking() const { return tracking_; }
  const Event& lastMouseEvent() const { return lastMouse_; }
  QWidget* view() const;

  struct State;

 private:
  TrackingSession() = default;
  void deliver(const Event& event);

  std::unique_ptr<State> state_;
  EventMask mask_ = 0;
  Handler handler_;
  std::function<void()> ended_;
  Event lastMouse_;
  bool tracking_ = false;
};

// Scrolls the scroll area that shows the view when the event's location
// lies outside the area's visible part, by that distance; whether it scrolled.
bool autoscroll(QWidget* view, const Event& event);

// The cursor shown over the application: a stack of pushed cursors.
class CursorStack {
 public:
  static void push(const QCursor& cursor);
  static void pop();
  // Replaces the top (or pushes when empty).
  static void set(const QCursor& cursor);
  static std::size_t depth();
};

}  // namespace tarnovel::platform::ui
