#pragma once

// How a preset tells its output controllers what of its content changed: a
// registry of change trackers per preset, served on an executor of its own,
// so that announcements never run on the main thread and never block it.
//
//   auto token = preset->addChangeTracker([source](const ContentChange& change) {
//     mixingQueue->async([source, change] { source->markDirty(change); });
//   });
//   ...
//   preset->removeChangeTracker(token);
//
// Threads: trackers are called on the registry's executor, one announcement
// at a time per preset, in no fixed order between announcements; a tracker
// that touches output state hands its work on (the preset controller's goes
// to the mixing queue). Registration may be called from any thread.

#include "TarnovelBase/Feature.h"
#include "platform/dispatch/SerialExecutor.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace tarnovel {

class Fixture;

// What changed in a preset's content.
struct ContentChange {
  enum class Kind { property, everything, effects };
  Kind kind = Kind::everything;
  // property only: the project's fixture and the feature.
  std::shared_ptr<Fixture> fixture;
  Feature feature = Feature::onOff;

  static ContentChange property(std::shared_ptr<Fixture> fixture, Feature feature) {
    return {Kind::property, std::move(fixture), std::move(feature)};
  }
  static ContentChange everything() { return {}; }
  static ContentChange effects() { return {Kind::effects, nullptr, Feature::onOff}; }
  friend bool operator==(const ContentChange&, const ContentChange&) = default;
};

class ChangeTrackersManager : public std::enable_shared_from_this<ChangeTrackersManager> {
 public:
  using Tracker = std::function<void(const ContentChange&)>;
  using Token = std::int64_t;

  explicit ChangeTrackersManager(platform::Scheduler& scheduler);

  // Tokens count up from 1 per manager; running out of them stops the program.
  Token addChangeTracker(Tracker tracker);
  void removeChangeTracker(Token token);
  // Queues a call of every tracker with the change and returns at once.
  void notify(ContentChange change);

  const platform::SerialExecutor& executor() const { return executor_; }

 private:
  platform::SerialExecutor executor_;
  // Touched only on the executor.
  Token lastChangeTrackerToken_ = 0;
  std::map<Token, Tracker> changeTrackers_;
};

// The scheduler that presets hand their background work to (change
// announcements, icon rendering and its result on the main queue): the real
// one unless a scope installs another (tests install a VirtualScheduler).
platform::Scheduler& presetsScheduler();

class ScopedPresetsScheduler {
 public:
  explicit ScopedPresetsScheduler(platform::Scheduler& scheduler);
  ~ScopedPresetsScheduler();
  ScopedPresetsScheduler(const ScopedPresetsScheduler&) = delete;
  ScopedPresetsScheduler& operator=(const ScopedPresetsScheduler&) = delete;

 private:
  platform::Scheduler* previous_;
};

}  // namespace tarnovel
