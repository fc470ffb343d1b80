#pragma once

// The one place through which the property editors learn that the
// overrides, the fixture selection or the beam selection changed. Overrides
// changes arrive in bursts (one edit touches many fixtures, and the
// overrides preset reports each fixture and feature separately): they are
// merged into one delivery per turn of the main queue carrying the set of
// changed features. Selection changes are delivered at once.
//
//   auto id = OverridesNotifier::shared()->observers().addObserver(
//       [](const OverridesNotifier::Change& change) { ... });
//   OverridesNotifier::shared()->overridesChanged(fixtureID, {Feature::intensity});
//   // ... later in the same turn: more changes merge into the same delivery
//
// Main thread only: recording a change from another thread stops the program.
// Changes recorded by observers during a delivery go into the next one.

#include "TarnovelBase/CollectionHelpers.h"
#include "TarnovelBase/Feature.h"
#include "platform/core/UUID.h"

#include <functional>
#include <memory>
#include <set>

namespace tarnovel {

namespace platform {
class Scheduler;
}

struct OverridesNotifierChange {
  enum class Kind { overridesChanged, fixtureSelectionChanged, beamSelectionChanged };
  Kind kind = Kind::overridesChanged;
  // overridesChanged only.
  std::set<Feature> features;

  friend bool operator==(const OverridesNotifierChange&, const OverridesNotifierChange&) = default;
};

class OverridesNotifier : public Observable<OverridesNotifierChange>,
                          public std::enable_shared_from_this<OverridesNotifier> {
 public:
  using Change = OverridesNotifierChange;

  // A notifier of its own (tests); the application uses shared().
  OverridesNotifier();

  // The shared notifier (created on first use, kept for the whole run).
  static const std::shared_ptr<OverridesNotifier>& shared();

  // The scheduler whose main queue runs the deliveries (the real one until
  // the output engine or a test names its own).
  void setScheduler(platform::Scheduler& scheduler);
  platform::Scheduler& scheduler() const { return *scheduler_; }

  // Called after every recorded overrides change; nothing installs one in
  // the application.
  std::function<void()> uncoalescedChangeHook;

  Observable<Change>& observers() { return *this; }

  // The overrides of these features of one fixture changed. The fixture ID
  // is not used. An empty set does nothing.
  void overridesChanged(const platform::UUID& fixtureID, const std::set<Feature>& features);
  // Delivered to the observers at once.
  void fixtureSelectionChanged();
  void beamSelectionChanged();

  // Whether a delivery is queued.
  bool hasScheduledNotification() const { return hasScheduledNotification_; }

  // True only while a delivery whose last change came from external control
  // runs its observers (views switch their animations off meanwhile).
  static bool isDeliveringExconChange();

 private:
  void deliver();
  void requireMainThread(const char* operation) const;

  platform::Scheduler* scheduler_;
  bool hasScheduledNotification_ = false;
  bool isChangeInducedByExcon_ = false;
  std::set<Feature> featuresThatChanged_;
};

}  // namespace tarnovel
