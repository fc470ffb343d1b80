#include "app/effects/patterns/PatternApplier.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "app/effects/runtime/FanningEffectRunner.h"

#include <fmt/format.h>

#include <algorithm>

namespace tarnovel {

std::expected<void, PatternGeneratorError> IntensityPatternApplier::apply(std::int64_t pixel,
                                                                          IntermediateFPCNode& node,
                                                                          const PatternTiming& timing,
                                                                          const FixtureSpec&) const {
  auto value = generator.pixelValue(pixel, timing);
  if (!value) return std::unexpected(std::move(value.error()));
  const double current = node.intensityPayload().intensity;
  node.setIntensityPayload(IntensityPayload{std::min(1.0, current + *value)});
  return {};
}

std::expected<void, PatternGeneratorError> ColorPatternApplier::apply(std::int64_t pixel,
                                                                      IntermediateFPCNode& node,
                                                                      const PatternTiming& timing,
                                                                      const FixtureSpec& spec) const {
  auto value = generator.pixelValue(pixel, timing);
  if (!value) return std::unexpected(std::move(value.error()));
  node.setColorPayload(effectColorPayload(*value, spec));
  return {};
}

std::expected<PatternApplierType, TarnovelError> patternApplierType(const Feature& feature) {
  if (feature == Feature::intensity) return PatternApplierType::intensity;
  if (feature == Feature::color) return PatternApplierType::color;
  return std::unexpected(TarnovelError::internalInconsistency(
      fmt::format("Feature \"{}\" is not supported.", feature.stringValue())));
}

std::expected<PatternApplier, PatternSetupError> makePatternApplier(
    PatternApplierType type, std::int64_t pixelCount, const Effect& effect,
    const PatternModifierFunction& modifierValue, std::uint64_t seed) {
  if (type == PatternApplierType::intensity) {
    auto generator = makePatternGenerator<double>(pixelCount, effect, modifierValue, seed);
    if (!generator) return std::unexpected(generator.error());
    return PatternApplier(IntensityPatternApplier{std::move(*generator)});
  }
  auto generator = makePatternGenerator<ExtendedComponentColor>(pixelCount, effect, modifierValue, seed);
  if (!generator) return std::unexpected(generator.error());
  return PatternApplier(ColorPatternApplier{std::move(*generator)});
}

}  // namespace tarnovel
