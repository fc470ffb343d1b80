#pragma once

// Queues, timers, run loops and clocks: what the engine runs on.
//
// Everything belongs to a scheduler
// ---------------------------------
// A Scheduler is a clock plus the threads that run queued work. Queues are
// made from a scheduler (or are its main and global queues); timer sources
// fire on a queue and so on its scheduler; run loops, groups and semaphores
// are given their scheduler when made, the real one by default. Nothing here
// reads the machine's clock directly: every deadline, every delay and every
// timer reads the time of its own scheduler.
//
// - Scheduler::real(): the process's scheduler. Host time is CLOCK_MONOTONIC
//   in nanoseconds (platform/core/HostClock.h); wall time is seconds since
//   2001-01-01 UTC. Work runs on a shared pool of threads; the main queue is
//   run by the main run loop, which the Qt shell drives through a
//   MainLoopDriver (elsewhere the code that owns the main thread runs it).
// - VirtualScheduler: virtual time for tests. Nothing runs until the test
//   says so; then everything runs on the test's thread in deadline order, so
//   a test of a 40 Hz timer over ten minutes finishes in milliseconds. The
//   virtual clock belongs to that scheduler only: queues made on the real
//   scheduler in the same process (an OLA server's start-up waits, a Link
//   session) keep real time.
//
//   VirtualScheduler time;                              // owned by the test
//   auto mixing = time.makeSerialQueue(queueLabel(".mixing"));
//   auto timer = TimerSource::make(time.globalQueue());
//   timer->scheduleRepeating(time.now(), 25'000'000);    // 40 Hz
//   timer->setEventHandler([&] { mixing->async([&] { ++frames; }); });
//   timer->activate();
//   time.advanceBy(100'000'000);                          // ticks at 0, 25, 50, 75, 100 ms
//   time.advanceBy(100'000'000, 60'000'000);              // each deadline 60 ms late
//   timer->cancel();
//   time.runUntilIdle();                                  // the cancel handler runs
//
// Production code takes a Scheduler& where it makes queues and timers
// (defaulting to Scheduler::real()), so that a test can hand it a virtual one.
//
// Threads and blocking
// --------------------
// No thread here spins: idle workers, the deadline thread and waiting run
// loops sleep on condition variables. The pool has a base size of about the
// number of processors and adds threads only while workers are blocked in a
// group, semaphore or synchronous wait of this module, so that such waits
// cannot starve other queues.
//
// Shut-down: destroying a RealScheduler or VirtualScheduler ends all its
// threads; work queued but not started is destroyed without running (its
// captures are released), work in progress is waited for. The process-wide
// real scheduler is never destroyed. Dropping the last reference to a queue
// that still has work lets that work run first. See RunLoopThread for its
// own rule.

#include "platform/dispatch/Group.h"
#include "platform/dispatch/Locks.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/RunLoopThread.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/dispatch/SerialExecutor.h"
#include "platform/dispatch/TimerSource.h"
