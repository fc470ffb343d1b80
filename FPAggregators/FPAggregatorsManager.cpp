#include "FPAggregators/FPAggregatorsManager.h"

#include "FPAggregators/CustomAggregator.h"
#include "FixtureSpecs/FPLevel.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"

#include <algorithm>
#include <exception>

namespace tarnovel {

FPAggregatorsManager& FPAggregatorsManager::shared() {
  static FPAggregatorsManager manager;
  return manager;
}

FPAggregatorsManager::FPAggregatorsManager() {
  std::weak_ptr<bool> alive = alive_;
  overridesObservanceID_ = OverridesNotifier::shared()->observers().addObserver(
      [this, alive](const OverridesNotifier::Change& change) {
        if (alive.lock()) handleOverridesChange(change);
      });
}

FPAggregatorsManager::~FPAggregatorsManager() {
  if (overridesObservanceID_)
    OverridesNotifier::shared()->observers().removeObserver(*overridesObservanceID_);
}

std::shared_ptr<FPAggregator> FPAggregatorsManager::aggregator(const Feature& feature) const {
  auto found = aggregatorsDict_.find(feature);
  return found == aggregatorsDict_.end() ? nullptr : found->second;
}

void FPAggregatorsManager::postAggregatorsDidChange() {
  // A pane that fails while it rebuilds must not stop the reset.
  try {
    platform::NotificationCenter::defaultCenter().post(
        std::string(FPAggregator::aggregatorsDidChangeNotification), FPAggregator::classObject());
  } catch (const std::exception& exception) {
    platform::Logger::main().fault("*** Caught exception while setting up design panes: {}",
                                   exception.what());
  }
}

void FPAggregatorsManager::reset() {
  allAggregators_.clear();
  allFixtureSpecs_.clear();
  aggregatorsDict_.clear();
  postAggregatorsDidChange();
}

void FPAggregatorsManager::setUp(const FPAggregator::FixtureSpecs& specs,
                                 const FPAggregator::CreationInfo& info) {
  allFixtureSpecs_ = specs;
  std::vector<std::shared_ptr<FPAggregator>> aggregators;
  std::map<Feature, std::shared_ptr<FPAggregator>> dictionary;
  for (const std::shared_ptr<const FixtureSpec>& spec : specs) {
    spec->enumerateSupportedFeatures([&](const Feature& feature, std::uint8_t, bool&) {
      if (dictionary.contains(feature)) return;
      std::shared_ptr<FPAggregator> made;
      if (feature.isCustom()) {
        const CustomSpec* customSpec = spec->customSpecForIdentifier(feature.customIdentifier());
        if (!customSpec) return;
        // The custom spec lives as long as the fixture spec that holds it.
        made = CustomAggregator::make(std::shared_ptr<const CustomSpec>(spec, customSpec), info);
      } else {
        const FPAggregator::Factory* factory =
            FPAggregator::factoryForRuntimeName(FPAggregator::runtimeClassNameForFeature(feature));
        if (!factory) return;
        made = (*factory)(feature, info);
        if (!made) platform::fatal("The aggregator factory of " + feature.stringValue() + " made nothing.");
      }
      aggregators.push_back(made);
      dictionary.emplace(feature, std::move(made));
    });
  }
  std::ranges::sort(aggregators, [](const auto& a, const auto& b) { return a->feature() < b->feature(); });
  allAggregators_ = std::move(aggregators);
  aggregatorsDict_ = std::move(dictionary);
  currentSessionID_ = info.sessionID;
  for (const auto& aggregator : allAggregators_) {
    aggregator->updateFixturesWithFeatureSupport();
    aggregator->updateValues();
  }
  postAggregatorsDidChange();
  selectedFixturesDidChange();
}

void FPAggregatorsManager::selectedFixturesDidChange() {
  // A copy: an observer of a value change may reset the aggregators.
  const std::vector<std::shared_ptr<FPAggregator>> aggregators = allAggregators_;
  for (const auto& aggregator : aggregators) {
    aggregator->updateFixturesWithFeatureSupport();
    aggregator->updateValues();
  }
  platform::NotificationCenter::defaultCenter().post(
      std::string(FPAggregator::aggregatorsSelectedFixturesDidChangeNotification),
      FPAggregator::classObject());
}

void FPAggregatorsManager::handleOverridesChange(const OverridesNotifier::Change& change) {
  using Kind = OverridesNotifier::Change::Kind;
  switch (change.kind) {
    case Kind::fixtureSelectionChanged:
      selectedFixturesDidChange();
      return;
    case Kind::beamSelectionChanged: {
      const std::vector<std::shared_ptr<FPAggregator>> aggregators = allAggregators_;
      for (const auto& aggregator : aggregators) {
        if (supportsSegmentGranularity(aggregator->feature())) aggregator->updateValues();
      }
      return;
    }
    case Kind::overridesChanged:
      for (const Feature& feature : change.features)
        if (std::shared_ptr<FPAggregator> found = aggregator(feature)) found->updateValues();
      return;
  }
}

}  // namespace tarnovel
