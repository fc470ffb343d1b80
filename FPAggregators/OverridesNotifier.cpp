#include "FPAggregators/OverridesNotifier.h"

#include "TarnovelBase/TriggerEvaluation.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Assert.h"

namespace tarnovel {

namespace {
bool deliveringExconChange = false;
}

OverridesNotifier::OverridesNotifier() : scheduler_(&platform::Scheduler::real()) {}

const std::shared_ptr<OverridesNotifier>& OverridesNotifier::shared() {
  static const auto notifier = std::make_shared<OverridesNotifier>();
  return notifier;
}

void OverridesNotifier::setScheduler(platform::Scheduler& scheduler) {
  scheduler_ = &scheduler;
}

bool OverridesNotifier::isDeliveringExconChange() {
  return deliveringExconChange;
}

void OverridesNotifier::requireMainThread(const char* operation) const {
  if (!scheduler_->isMainThread())
    platform::fatal(std::string("OverridesNotifier.") + operation + " must be called on the main thread.");
}

void OverridesNotifier::overridesChanged(const platform::UUID& /*fixtureID*/,
                                         const std::set<Feature>& features) {
  requireMainThread("overridesChanged");
  if (features.empty()) return;
  const bool fromExternalControl = isEvaluatingTriggers.load();
  if (!hasScheduledNotification_) {
    // Held weakly: a notifier that is gone delivers nothing.
    scheduler_->mainQueue()->async([weak = weak_from_this()] {
      if (auto notifier = weak.lock()) notifier->deliver();
    });
    hasScheduledNotification_ = true;
  }
  featuresThatChanged_.insert(features.begin(), features.end());
  isChangeInducedByExcon_ = fromExternalControl;
  if (uncoalescedChangeHook) uncoalescedChangeHook();
}

void OverridesNotifier::deliver() {
  std::set<Feature> features = std::move(featuresThatChanged_);
  featuresThatChanged_.clear();
  const bool fromExternalControl = isChangeInducedByExcon_;
  hasScheduledNotification_ = false;
  isChangeInducedByExcon_ = false;
  if (fromExternalControl) deliveringExconChange = true;
  notifyObservers(Change{Change::Kind::overridesChanged, std::move(features)});
  if (fromExternalControl) deliveringExconChange = false;
}

void OverridesNotifier::fixtureSelectionChanged() {
  requireMainThread("fixtureSelectionChanged");
  notifyObservers(Change{Change::Kind::fixtureSelectionChanged, {}});
}

void OverridesNotifier::beamSelectionChanged() {
  requireMainThread("beamSelectionChanged");
  notifyObservers(Change{Change::Kind::beamSelectionChanged, {}});
}

}  // namespace tarnovel
