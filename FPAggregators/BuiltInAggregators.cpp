// The aggregator classes of this module, registered under their runtime
// names for the manager to find.

#include "FPAggregators/ColorAggregator.h"
#include "FPAggregators/FPAggregator.h"
#include "FPAggregators/IntensityAggregator.h"
#include "FPAggregators/OnOffAggregator.h"
#include "FPAggregators/ShutterAggregator.h"
#include "FPAggregators/SingleValueAggregators.h"

namespace tarnovel {

namespace {

template <class Aggregator>
void registerAggregator() {
  FPAggregator::registerFactory(std::string(Aggregator::className),
                                [](const Feature& feature, const FPAggregator::CreationInfo& info) {
                                  auto aggregator = std::make_shared<Aggregator>(feature, info);
                                  aggregator->updateFixturesWithFeatureSupport();
                                  return std::shared_ptr<FPAggregator>(std::move(aggregator));
                                });
}

}  // namespace

void registerBuiltInAggregatorFactories() {
  registerAggregator<OnOffAggregator>();
  registerAggregator<IntensityAggregator>();
  registerAggregator<ColorAggregator>();
  registerAggregator<ShutterAggregator>();
  registerAggregator<ZoomAggregator>();
  registerAggregator<FocusAggregator>();
  registerAggregator<IrisAggregator>();
  registerAggregator<FogAggregator>();
}

}  // namespace tarnovel
