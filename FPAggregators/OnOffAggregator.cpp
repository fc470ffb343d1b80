#include "FPAggregators/OnOffAggregator.h"

namespace tarnovel {

void OnOffAggregator::updateFixturesWithFeatureSupport() {
  supporting_ = selectedRefsWhere([](const FixtureSpec& spec) { return spec.onOff() != nullptr; });
}

void OnOffAggregator::updateFeatureValues() {
  onValues_.clear();
  for (const FixtureRef& ref : supporting_)
    if (ref.overrides->featureIsDefined(feature()))
      onValues_.insert(ref.overrides->node(FPCNodeSelector::fixture).onOffPayload().on);
  commonOn_ = onValues_.size() == 1 ? *onValues_.begin() : std::int8_t{-1};
}

void OnOffAggregator::applyOn(std::int8_t state) {
  if (applyIsBlocked()) return;
  setDefined(true);
  for (const FixtureRef& ref : supporting_)
    ref.overrides->node(FPCNodeSelector::fixture).setOnOffPayload(OnOffPayload{state});
}

void OnOffAggregator::writeIntoContainer(PersistentFPContainer& container, PersistentFPStore& store) {
  FPAggregator::writeIntoContainer(container, store);
  container.node(FPCNodeSelector::fixture)
      .setOnOffPayload(OnOffPayload{onValues_.empty() ? std::int8_t{0} : *onValues_.begin()});
}

}  // namespace tarnovel
