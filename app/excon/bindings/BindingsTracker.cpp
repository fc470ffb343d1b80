#include "app/excon/bindings/BindingsTracker.h"

#include "app/document/BindingsStore.h"
#include "app/document/Document.h"
#include "app/excon/bindings/ExconLogItem.h"
#include "app/excon/bindings/TriggerTransceiver.h"
#include "app/excon/model/Binding.h"
#include "app/excon/model/BindingsCategory.h"
#include "app/excon/model/BindingsConfiguration.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <iterator>

namespace tarnovel {

namespace {

std::vector<std::shared_ptr<BindingsCategory>> categoriesOf(const Document& document) {
  std::vector<std::shared_ptr<BindingsCategory>> categories;
  if (!document.bindings()) return categories;
  for (const auto& category : document.bindings()->categories())
    if (auto typed = std::dynamic_pointer_cast<BindingsCategory>(category)) categories.push_back(typed);
  return categories;
}

}  // namespace

BindingsTracker& BindingsTracker::shared() {
  static BindingsTracker tracker(platform::Scheduler::real());
  return tracker;
}

BindingsTracker::BindingsTracker(platform::Scheduler& scheduler) : scheduler_(scheduler) {}

BindingsTracker::~BindingsTracker() {
  *alive_ = false;
  if (bindingsDidChangeTimer_) bindingsDidChangeTimer_->invalidate();
  unsubscribeFromBindings();
}

void BindingsTracker::startTracking() {
  auto document = document_.lock();
  if (!document) return;
  for (const auto& category : categoriesOf(*document)) {
    std::vector<platform::Observation> tokens;
    for (const char* keyPath : {"currentConfiguration.bindings", "liveBindingsConfiguration.bindings"}) {
      tokens.push_back(category->observe(keyPath, platform::ObservingOptions::none,
                                         [this, alive = std::weak_ptr<bool>(alive_)](const auto&) {
                                           if (alive.lock()) updateActiveBindings();
                                         }));
    }
    kvoTokens_[category->identifier()] = std::move(tokens);
  }
  updateActiveBindings();
}

void BindingsTracker::stopTracking() {
  for (auto& [id, tokens] : kvoTokens_)
    for (auto& token : tokens) token.invalidate();
  kvoTokens_.clear();
  setActiveBindings({});
}

void BindingsTracker::updateActiveBindings() {
  std::set<std::shared_ptr<Binding>> bindings;
  if (auto document = document_.lock()) {
    for (const auto& category : categoriesOf(*document)) {
      const auto& current = category->current();
      if (current) bindings.insert(current->allBindings().begin(), current->allBindings().end());
      const auto& live = category->liveBindingsConfiguration();
      if (live && live != current) bindings.insert(live->allBindings().begin(), live->allBindings().end());
    }
  }
  setActiveBindings(std::move(bindings));
}

void BindingsTracker::setActiveBindings(std::set<std::shared_ptr<Binding>> bindings) {
  assert(scheduler_.isMainThread());
  auto previous = std::exchange(activeBindings_, std::move(bindings));
  std::vector<std::shared_ptr<Binding>> added;
  std::vector<std::shared_ptr<Binding>> removed;
  std::ranges::set_difference(activeBindings_, previous, std::back_inserter(added));
  std::ranges::set_difference(previous, activeBindings_, std::back_inserter(removed));
  // New bindings start before old ones stop, so a control shared by both
  // never goes dark in between.
  for (const auto& binding : added) startTransceiver(binding->trigger());
  for (const auto& binding : removed) {
    stopTransceiver(binding->trigger());
    changedBindings_.erase(binding);
  }
  unsubscribeFromBindings();
  subscribeToActiveBindings();
}

void BindingsTracker::subscribeToActiveBindings() {
  for (const auto& binding : activeBindings_) {
    const auto token =
        binding->subscribeBindingWillChange([this, alive = std::weak_ptr<bool>(alive_)](Binding& changing) {
          if (!alive.lock()) return;
          auto shared = std::static_pointer_cast<Binding>(changing.shared_from_this());
          bindingWillChange(shared);
        });
    bindingsChangedPipeline_.emplace_back(binding, token);
  }
}

void BindingsTracker::unsubscribeFromBindings() {
  for (const auto& [weak, token] : bindingsChangedPipeline_)
    if (auto binding = weak.lock()) binding->unsubscribeBindingWillChange(token);
  bindingsChangedPipeline_.clear();
}

void BindingsTracker::bindingWillChange(const std::shared_ptr<Binding>& binding) {
  changedBindings_.insert(binding);
  if (bindingsDidChangeTimer_) return;
  bindingsDidChangeTimer_ =
      scheduler_.mainRunLoop().addTimer(scheduler_.now(), 0, {platform::kCommonRunLoopModes},
                                        [this, alive = std::weak_ptr<bool>(alive_)](platform::RunLoopTimer&) {
                                          if (alive.lock()) bindingsDidChangeTimerFired();
                                        });
}

void BindingsTracker::bindingsDidChangeTimerFired() {
  bindingsDidChangeTimer_.reset();
  const auto changed = std::exchange(changedBindings_, {});
  for (const auto& binding : changed) {
    stopTransceiver(binding->trigger());
    startTransceiver(binding->trigger());
  }
}

void bindingsDocumentDidChange(const std::shared_ptr<Document>& document) {
  auto& tracker = BindingsTracker::shared();
  tracker.stopTracking();
  tracker.setDocument(document);
  tracker.startTracking();
  if (document) logOpenedProjectMarker(document->displayName());
}

void bindingsApplicationWillTerminate() {
  auto& tracker = BindingsTracker::shared();
  tracker.stopTracking();
  tracker.setDocument(nullptr);
  tracker.startTracking();
}

}  // namespace tarnovel
