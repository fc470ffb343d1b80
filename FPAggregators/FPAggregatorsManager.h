#pragma once

// Owns the aggregators of the current output session: one per feature of the
// session's fixture specs, made at set-up (a standard feature's class found
// by runtime name in the factory registry, a custom feature's from the first
// fixture's custom spec), dropped at reset, and kept up to date from the
// overrides notifier: a selection change recomputes every aggregator, a beam
// selection change those of intensity, colour, pan/tilt and shutter, an
// overrides change those of the changed features only.
//
//   FPAggregatorsManager::shared().reset();                 // output session reset
//   FPAggregatorsManager::shared().setUp(specs, info);      // once the new specs exist
//
// Main thread only.

#include "FPAggregators/FPAggregator.h"
#include "FPAggregators/OverridesNotifier.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

class FPAggregatorsManager {
 public:
  // Created on first use; observes the shared overrides notifier.
  static FPAggregatorsManager& shared();

  FPAggregatorsManager();
  ~FPAggregatorsManager();
  FPAggregatorsManager(const FPAggregatorsManager&) = delete;
  FPAggregatorsManager& operator=(const FPAggregatorsManager&) = delete;

  const std::vector<std::shared_ptr<FPAggregator>>& allAggregators() const { return allAggregators_; }
  const FPAggregator::FixtureSpecs& allFixtureSpecs() const { return allFixtureSpecs_; }
  std::uint64_t currentSessionID() const { return currentSessionID_; }
  std::shared_ptr<FPAggregator> aggregator(const Feature& feature) const;

  // Drops every aggregator and the specs (the session ID stays), then posts
  // "aggregatorsDidChange".
  void reset();
  void setUp(const FPAggregator::FixtureSpecs& specs, const FPAggregator::CreationInfo& info);
  void selectedFixturesDidChange();
  void handleOverridesChange(const OverridesNotifier::Change& change);

 private:
  void postAggregatorsDidChange();

  std::vector<std::shared_ptr<FPAggregator>> allAggregators_;
  FPAggregator::FixtureSpecs allFixtureSpecs_;
  std::uint64_t currentSessionID_ = 0;
  std::map<Feature, std::shared_ptr<FPAggregator>> aggregatorsDict_;
  std::optional<ObserverIdentifier> overridesObservanceID_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnovel
