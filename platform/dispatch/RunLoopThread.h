#pragma once

#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace tarnovel::platform {

// A long-lived thread running its own run loop in the default mode, for
// services that must be called from, or deliver their events to, a run loop
// other than the main one. Work is handed over with perform().
//
// Destroying it stops the loop: work handed over before the destructor began
// still runs, in order, and then the thread is joined. Handing work over
// while it is being destroyed is the caller's race: that work may run or be
// destroyed without running.
class RunLoopThread {
 public:
  // `name` is the thread's name (at most 15 characters are kept).
  explicit RunLoopThread(std::string name, Scheduler& scheduler = Scheduler::real());
  ~RunLoopThread();
  RunLoopThread(const RunLoopThread&) = delete;
  RunLoopThread& operator=(const RunLoopThread&) = delete;

  // Runs the work on the thread: at once, before returning, when called on
  // that thread; otherwise queued without waiting, in the order handed over.
  // Any thread.
  void perform(Work work);
  bool isCurrent() const;
  const std::string& name() const { return name_; }
  // The thread's identifier once it runs; a default identifier before.
  std::thread::id threadID() const { return threadID_.load(); }
  // The thread's run loop, for timers of its own.
  RunLoop& runLoop() { return *runLoop_; }

 private:
  void body();

  std::string name_;
  std::unique_ptr<RunLoop> runLoop_;
  std::atomic<bool> stopping_{false};
  std::atomic<std::thread::id> threadID_{};
  std::thread thread_;
};

}  // namespace tarnovel::platform
