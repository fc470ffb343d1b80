#pragma once

// Keeps the live transceivers in step with the open project: in each
// category (DMX, MIDI, key) the bindings of the current configuration and of
// the live bindings configuration run; a binding that starts running gets
// its transceiver, one that stops loses it, and a running binding that was
// edited gets a fresh one (once per pass of the main run loop, however many
// edits the pass brought).
//
//   auto& tracker = BindingsTracker::shared();
//   tracker.stopTracking();
//   tracker.setDocument(document);            // or none
//   tracker.startTracking();
//
// The shell does exactly this through bindingsDocumentDidChange() whenever
// the current project changes, and through bindingsApplicationWillTerminate()
// before the application ends.
//
// Threads: main thread only.

#include "platform/notify/ObservableObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel {

namespace platform {
class RunLoopTimer;
class Scheduler;
}  // namespace platform

class Binding;
class Document;

class BindingsTracker {
 public:
  // The application's tracker, on the real scheduler's main run loop.
  static BindingsTracker& shared();
  // A tracker whose coalescing timer runs on the scheduler's main run loop.
  explicit BindingsTracker(platform::Scheduler& scheduler);
  ~BindingsTracker();
  BindingsTracker(const BindingsTracker&) = delete;
  BindingsTracker& operator=(const BindingsTracker&) = delete;

  std::shared_ptr<Document> document() const { return document_.lock(); }
  void setDocument(const std::shared_ptr<Document>& document) { document_ = document; }

  void startTracking();
  void stopTracking();
  void updateActiveBindings();

  const std::set<std::shared_ptr<Binding>>& activeBindings() const { return activeBindings_; }

 private:
  void setActiveBindings(std::set<std::shared_ptr<Binding>> bindings);
  void subscribeToActiveBindings();
  void unsubscribeFromBindings();
  void bindingWillChange(const std::shared_ptr<Binding>& binding);
  void bindingsDidChangeTimerFired();

  platform::Scheduler& scheduler_;
  std::weak_ptr<Document> document_;
  std::map<std::string, std::vector<platform::Observation>> kvoTokens_;
  std::vector<std::pair<std::weak_ptr<Binding>, std::uint64_t>> bindingsChangedPipeline_;
  std::set<std::shared_ptr<Binding>> changedBindings_;
  std::shared_ptr<platform::RunLoopTimer> bindingsDidChangeTimer_;
  std::set<std::shared_ptr<Binding>> activeBindings_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The shell's steps: a new current project (or none) and termination. A
// changed project also writes the opened-project marker into the logs.
void bindingsDocumentDidChange(const std::shared_ptr<Document>& document);
void bindingsApplicationWillTerminate();

}  // namespace tarnovel
