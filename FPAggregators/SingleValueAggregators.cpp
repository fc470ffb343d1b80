#include "FPAggregators/SingleValueAggregators.h"

#include "FPAggregators/FeatureValueSupport.h"

#include <algorithm>
#include <limits>

namespace tarnovel {

namespace {

template <class Traits>
double fixtureValue(PersistentFPContainer& container) {
  return Traits::read(container.node(FPCNodeSelector::fixture));
}

}  // namespace

template <class Traits>
void SingleValueAggregator<Traits>::updateFixturesWithFeatureSupport() {
  supporting_ = selectedRefsWhere([](const FixtureSpec& spec) { return Traits::has(spec); });
}

template <class Traits>
void SingleValueAggregator<Traits>::updateFeatureValues() {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const FixtureRef& ref : supporting_)
    if (std::optional<ClosedRange<double>> range = singleValueRange(*ref.spec, feature())) {
      low = std::min(low, range->lowerBound);
      high = std::max(high, range->upperBound);
    }
  minimum_ = low <= high ? low : 0;
  maximum_ = low <= high ? high : 0;

  std::optional<FixtureRef> reference = Traits::isRelative ? referenceFixtureRef() : std::nullopt;
  if (reference) {
    // An undefined feature reads as its stored zero.
    value_ = fixtureValue<Traits>(*reference->overrides);
    return;
  }
  std::optional<double> smallest;
  for (const FixtureRef& ref : supporting_) {
    if (!ref.overrides->featureIsDefined(feature())) continue;
    const double value = fixtureValue<Traits>(*ref.overrides);
    smallest = smallest ? std::min(*smallest, value) : value;
  }
  value_ = smallest.value_or(0);
}

template <class Traits>
void SingleValueAggregator<Traits>::beginRelativeChanges() {
  FPAggregator::beginRelativeChanges();
  if (std::optional<FixtureRef> reference = referenceFixtureRef()) {
    std::shared_ptr<PersistentFPContainer> container = referenceContainer(*reference);
    referenceValue_ = container ? fixtureValue<Traits>(*container) : 0;
  } else {
    referenceValue_ = value_;
  }
}

template <class Traits>
void SingleValueAggregator<Traits>::apply(double x) {
  if (applyIsBlocked()) return;
  setDefined(true);
  const bool relative = Traits::isRelative && changeMode() == 1;
  bool beganHere = false;
  if (relative && !isWithinRelativeChanges()) {
    beginRelativeChanges();
    beganHere = true;
  }
  if (relative) {
    const double delta = x - referenceValue_;
    for (const FixtureRef& ref : supporting_) {
      std::shared_ptr<PersistentFPContainer> reference = referenceContainer(ref);
      if (!reference) continue;
      auto node = ref.overrides->node(FPCNodeSelector::fixture);
      Traits::write(node, fixtureValue<Traits>(*reference) + delta);
    }
  } else {
    for (const FixtureRef& ref : supporting_) {
      auto node = ref.overrides->node(FPCNodeSelector::fixture);
      Traits::write(node, x);
    }
  }
  if (beganHere) endRelativeChanges();
}

template <class Traits>
void SingleValueAggregator<Traits>::writeIntoContainer(PersistentFPContainer& container,
                                                       PersistentFPStore& store) {
  FPAggregator::writeIntoContainer(container, store);
  auto node = container.node(FPCNodeSelector::fixture);
  Traits::write(node, value_);
}

template <class Traits>
std::vector<std::any> SingleValueAggregator<Traits>::defaultFanningStops(
    std::optional<platform::UUID>) const {
  return {std::any(minimum_), std::any(maximum_)};
}

template class SingleValueAggregator<ZoomAggregatorTraits>;
template class SingleValueAggregator<FocusAggregatorTraits>;
template class SingleValueAggregator<IrisAggregatorTraits>;
template class SingleValueAggregator<FogAggregatorTraits>;

}  // namespace tarnovel
