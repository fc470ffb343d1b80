#pragma once

// The main queue on Qt's event loop, the event-tracking mode, the end of a
// turn and delayed performs.
//
// Main queue. platform/dispatch's main run loop is driven by Qt: work queued
// on the main queue from any thread posts one wake-up event to Qt (a burst of
// work posts one), and Qt's loop services the run loop when it delivers it,
// so the work runs on the main thread within one turn of Qt's loop. The
// application attaches the real scheduler's run loop; a test attaches its
// virtual scheduler's:
//
//   MainLoopAttachment attachment(scheduler.mainRunLoop(), scheduler);
//   worker: scheduler.mainQueue()->async([] { updateTheView(); });
//
// Event tracking. While a menu is open, a tracking session runs or a drag is
// under way, the run loop runs in the mode "eventTracking": timers and
// performs of the common modes (and of that mode) go on, those of the default
// mode wait. Hold an EventTrackingScope for the duration:
//
//   EventTrackingScope tracking;   // menus do this by themselves
//
// Waiting. RunLoop::run on the main thread (the output curtain's bounded
// wait) lets Qt deliver its posted events, timers and painting while it waits,
// but no user input: a click made meanwhile arrives after the wait.
//
// End of a turn. After Qt has delivered one event from its loop (with
// everything that event caused), the end-of-turn work runs: undo managers
// close the group of the turn, and coalesced work requested during the turn
// runs once:
//
//   EndOfTurn::coalesce(this, [this] { validateToolbar(); });  // once per turn
//   auto token = EndOfTurn::observe([&] { undoManager.eventLoopTurnDidEnd(); });
//
// Delayed performs. A closure run after a delay in named modes, which its
// owner can cancel (all of them at once, or those of one name):
//
//   DelayedPerforms::perform(this, "scrollingDidEnd", 0.1, [this] { scrollingDidEnd(); });
//   DelayedPerforms::cancel(this, "scrollingDidEnd");
//   DelayedPerforms::cancelAll(this);   // in the owner's destructor
//
// Main thread only, except where a member says otherwise.

#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace tarnovel::platform::ui {

class QtMainLoopDriver;

// Drives a run loop from Qt's event loop while it lives.
class MainLoopAttachment {
 public:
  MainLoopAttachment(RunLoop& runLoop, Scheduler& scheduler);
  ~MainLoopAttachment();
  MainLoopAttachment(const MainLoopAttachment&) = delete;
  MainLoopAttachment& operator=(const MainLoopAttachment&) = delete;

  // The number of wake-up events posted to Qt so far (for tests: one burst
  // of work posts one).
  std::uint64_t wakeUpsPosted() const;

 private:
  RunLoop& runLoop_;
  std::shared_ptr<QtMainLoopDriver> driver_;
};

// Puts every attached run loop into the event-tracking mode while at least
// one scope lives.
class EventTrackingScope {
 public:
  EventTrackingScope();
  ~EventTrackingScope();
  EventTrackingScope(const EventTrackingScope&) = delete;
  EventTrackingScope& operator=(const EventTrackingScope&) = delete;

  // Whether some scope is alive.
  static bool isTracking();
};

class EndOfTurn {
 public:
  // Runs the work once at the end of this turn; a second request with the
  // same key in the same turn is dropped.
  static void coalesce(const void* key, std::function<void()> work);
  // Runs the handler at the end of every turn while the token lives.
  [[nodiscard]] static std::shared_ptr<void> observe(std::function<void()> handler);
  // Ends the turn now: runs the observers and the coalesced work (the
  // application calls this after each event; tests after driving time).
  static void run();
};

class DelayedPerforms {
 public:
  // Runs the work after `delaySeconds` on the UI scheduler's main run loop
  // in the modes (default: the default mode only), unless cancelled first.
  static void perform(const void* owner, std::string name, double delaySeconds, std::function<void()> work,
                      std::initializer_list<std::string_view> modes = {kDefaultRunLoopMode});
  static void cancel(const void* owner, std::string_view name);
  static void cancelAll(const void* owner);
  // Pending performs of the owner (for tests).
  static std::size_t pendingCount(const void* owner);
};

}  // namespace tarnovel::platform::ui
