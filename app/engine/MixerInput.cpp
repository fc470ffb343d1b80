#include "app/engine/MixerInput.h"

#include "platform/log/Assert.h"

#include <fmt/format.h>

namespace tarnovel {

void FeatureOpacitiesStore::outOfRange(std::size_t featureIndex) const {
  platform::fatal(fmt::format("Index {} out of range {}.", featureIndex, opacities_.size()));
}

void inputWithoutContainer(std::uint8_t featureIndex) {
  platform::fatal(fmt::format("A mixer input defines feature index {} but has no container!", featureIndex));
}

FeatureMask dirtyFeatures(MixerInputs inputs, bool sourcesChanged) {
  FeatureMask mask = 0;
  for (const auto& input : inputs) {
    mask |= input.dirtyFeatures;
    if (input.opacityChanged || sourcesChanged) mask |= input.definedFeatures;
  }
  return mask;
}

IntermediateFPContainer* topmostContainer(MixerInputs inputs, std::uint8_t featureIndex) {
  for (const auto& input : inputs)
    if (containsBit(input.definedFeatures, featureIndex) && input.opacity(featureIndex) >= 0.5)
      return input.container;
  return nullptr;
}

IntermediateFPContainer* topmostDefiningContainer(MixerInputs inputs, std::uint8_t featureIndex) {
  for (const auto& input : inputs)
    if (containsBit(input.definedFeatures, featureIndex)) return input.container;
  return nullptr;
}

IntermediateFPContainer* switchedContainer(MixerInputs inputs, std::uint8_t featureIndex) {
  if (auto* container = topmostContainer(inputs, featureIndex)) return container;
  return topmostDefiningContainer(inputs, featureIndex);
}

}  // namespace tarnovel
