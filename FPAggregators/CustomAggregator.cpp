#include "FPAggregators/CustomAggregator.h"

#include "FixtureSpecs/ZQCustomOptionSpec.h"
#include "platform/log/Log.h"

#include <algorithm>

namespace tarnovel {

std::shared_ptr<CustomAggregator> CustomAggregator::make(std::shared_ptr<const CustomSpec> customSpec,
                                                         const CreationInfo& info) {
  auto aggregator = std::make_shared<CustomAggregator>(Private{}, std::move(customSpec), info);
  aggregator->updateFixturesWithFeatureSupport();
  return aggregator;
}

CustomAggregator::CustomAggregator(Private, std::shared_ptr<const CustomSpec> customSpec,
                                   const CreationInfo& info)
    : FPAggregator(customSpec->feature(), info), customSpec_(std::move(customSpec)) {}

const std::vector<std::shared_ptr<const ZQCustomOptionSpec>>& CustomAggregator::optionSpecs() const {
  return customSpec_->optionSpecs();
}

std::shared_ptr<const ZQCustomOptionSpec> CustomAggregator::singleSelectedOption() const {
  if (selectedOptionIndexes_.size() != 1) return nullptr;
  const std::int64_t index = *selectedOptionIndexes_.begin();
  const auto& options = optionSpecs();
  if (index < 0 || index >= static_cast<std::int64_t>(options.size())) return nullptr;
  return options[static_cast<std::size_t>(index)];
}

void CustomAggregator::updateFixturesWithFeatureSupport() {
  fxWithFeatureSupport_ = selectedRefsWhere(
      [this](const FixtureSpec& spec) { return spec.featureSpecForFeature(feature()) != nullptr; });
}

CustomPayload CustomAggregator::payloadAt(const FixtureRef& ref) const {
  return ref.overrides->node(FPCNodeSelector::fixture).customPayload(feature().customIdentifier(), *ref.spec);
}

void CustomAggregator::writePayload(const FixtureRef& ref, CustomValue value) const {
  ref.overrides->node(FPCNodeSelector::fixture)
      .setCustomPayload(CustomPayload{value}, feature().customIdentifier(), *ref.spec);
}

void CustomAggregator::updateFeatureValues() {
  selectedOptionIndexes_.clear();
  std::optional<double> smallest;
  for (const FixtureRef& ref : fxWithFeatureSupport_) {
    if (!ref.overrides->featureIsDefined(feature())) continue;
    const CustomValue value = payloadAt(ref).value;
    selectedOptionIndexes_.insert(value.optionIndex);
    smallest = smallest ? std::min(*smallest, value.optionValue) : value.optionValue;
  }
  optionValue_ = smallest.value_or(0);
}

void CustomAggregator::writeIntoContainer(PersistentFPContainer& container, PersistentFPStore& store) {
  FPAggregator::writeIntoContainer(container, store);
  // The payload goes through the spec of the container's own fixture; a
  // container the store does not know takes a supporting fixture's spec.
  const std::int64_t index = selectedOptionIndexes_.empty() ? 0 : *selectedOptionIndexes_.begin();
  std::shared_ptr<const FixtureSpec> spec;
  if (std::optional<platform::UUID> fixtureID = store.fixtureID(container)) spec = speculator()(*fixtureID);
  if (!spec && !fxWithFeatureSupport_.empty()) spec = fxWithFeatureSupport_.front().spec;
  if (!spec) {
    platform::Logger::main().debug("*** WARNING: No fixture spec to write the custom payload of {} with.",
                                   zqFeature());
    return;
  }
  container.node(FPCNodeSelector::fixture)
      .setCustomPayload(CustomPayload{CustomValue{index, optionValue_}}, feature().customIdentifier(), *spec);
}

bool CustomAggregator::beginApply(std::int64_t index) {
  if (applyIsBlocked()) return false;
  // Checked before anything is defined, so that a refused call leaves no trace.
  if (index < 0) {
    platform::Logger::main().debug("*** WARNING: Refused negative option index {} for {}.", index,
                                   zqFeature());
    return false;
  }
  setDefined(true);
  return true;
}

void CustomAggregator::applyOptionIndex(std::int64_t index) {
  if (!beginApply(index)) return;
  for (const FixtureRef& ref : fxWithFeatureSupport_)
    if (payloadAt(ref).value.optionIndex != index) writePayload(ref, CustomValue{index, 0});
}

void CustomAggregator::applyOptionIndexValue(std::int64_t index, double value) {
  if (!beginApply(index)) return;
  for (const FixtureRef& ref : fxWithFeatureSupport_) writePayload(ref, CustomValue{index, value});
}

}  // namespace tarnovel
