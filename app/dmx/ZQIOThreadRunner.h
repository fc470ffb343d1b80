#pragma once

// The shared input/output thread: one long-lived thread with its own run
// loop, for the parts of the application whose services must be called from,
// or deliver their events to, a run loop other than the main one (MIDI
// sending and MIDI settings, the check for MIDI sources with duplicate names,
// joystick matching, the external-control control points).
//
//   ZQIOThreadRunner::sharedInstance().doOnIOThread([manager] { manager->renewConnections(); });
//
// Threads: doOnIOThread may be called from any thread and never blocks its
// caller. Blocks run one at a time on the thread, interleaved with the timers
// and performs that users put on runLoop(); blocks handed over from one
// thread run in the order handed over. A block handed over from the thread
// itself runs at once, re-entrantly, before doOnIOThread returns.
//
// Assertion failures (softAssert) are logged and go on on every thread of
// this program, so the thread needs no handler of its own. Linux has no
// quality-of-service class a thread can raise itself to without privileges;
// the thread runs at the ordinary priority.

#include "platform/dispatch/Scheduler.h"

#include <memory>
#include <thread>

namespace tarnovel {

namespace platform {
class RunLoop;
class RunLoopThread;
}  // namespace platform

class ZQIOThreadRunner {
 public:
  // The process's runner on the real scheduler, made (thread-safely) on first
  // use and never destroyed: its thread runs until the process ends.
  static ZQIOThreadRunner& sharedInstance();

  // A runner of its own, for tests: the run loop's timers read the given
  // scheduler's clock. Destroying it runs the blocks already handed over and
  // joins the thread.
  explicit ZQIOThreadRunner(platform::Scheduler& scheduler = platform::Scheduler::real());
  ~ZQIOThreadRunner();
  ZQIOThreadRunner(const ZQIOThreadRunner&) = delete;
  ZQIOThreadRunner& operator=(const ZQIOThreadRunner&) = delete;

  // Runs the block on the thread (see above). An empty block is a
  // programming error.
  void doOnIOThread(platform::Work block);

  // The thread's identifier; a default identifier until the thread runs.
  std::thread::id IOThread() const;
  bool isOnIOThread() const;
  // The thread's run loop, for run-loop timers and performs of its users.
  platform::RunLoop& runLoop();

 private:
  std::unique_ptr<platform::RunLoopThread> thread_;
};

}  // namespace tarnovel
