#pragma once

// Pattern appliers: the bridge from a pattern generator to the payloads of
// the one feature a pattern effect drives. The intensity applier adds the
// pixel's sample to the node's intensity (capped at full); the colour
// applier replaces the node's colour with the sample, in the colour model
// the fixture speaks.
//
//   auto applier = makePatternApplier(PatternApplierType::intensity, pixelCount, *effect, modifierValue,
//   seed); applier->prepare(timing); applier->apply(pixel, node, timing, spec);
//
// Threads: the mixing queue only; apply allocates nothing.

#include "FPStorage/MixingSessionStore.h"
#include "TarnovelBase/Feature.h"
#include "app/effects/patterns/PatternGenerator.h"

#include <cstdint>
#include <expected>
#include <variant>

namespace tarnovel {

class FixtureSpec;

struct IntensityPatternApplier {
  GenericPatternGenerator<double> generator;
  std::expected<void, PatternGeneratorError> apply(std::int64_t pixel, IntermediateFPCNode& node,
                                                   const PatternTiming& timing,
                                                   const FixtureSpec& spec) const;
};

struct ColorPatternApplier {
  GenericPatternGenerator<ExtendedComponentColor> generator;
  std::expected<void, PatternGeneratorError> apply(std::int64_t pixel, IntermediateFPCNode& node,
                                                   const PatternTiming& timing,
                                                   const FixtureSpec& spec) const;
};

enum class PatternApplierType : std::uint8_t { intensity, color };

// Intensity and colour only; any other feature is an internal inconsistency
// ("Feature \"PanTilt\" is not supported.").
std::expected<PatternApplierType, TarnovelError> patternApplierType(const Feature& feature);

class PatternApplier {
 public:
  using Variant = std::variant<IntensityPatternApplier, ColorPatternApplier>;
  explicit PatternApplier(Variant applier) : applier_(std::move(applier)) {}

  std::int64_t pixelCount() const {
    return std::visit([](const auto& a) { return a.generator.pixelCount(); }, applier_);
  }
  bool needsRebuild(MetaModifier modifier) const {
    return std::visit([&](const auto& a) { return a.generator.needsRebuild(modifier); }, applier_);
  }
  // Advances the generator in place.
  std::expected<void, PatternGeneratorError> prepare(const PatternTiming& timing) {
    return std::visit([&](auto& a) { return a.generator.prepare(timing); }, applier_);
  }
  // Writes nothing when the generator fails.
  std::expected<void, PatternGeneratorError> apply(std::int64_t pixel, IntermediateFPCNode& node,
                                                   const PatternTiming& timing,
                                                   const FixtureSpec& spec) const {
    return std::visit([&](const auto& a) { return a.apply(pixel, node, timing, spec); }, applier_);
  }
  const Variant& applier() const { return applier_; }

 private:
  Variant applier_;
};

// The applier of the type with the generator of the effect's pattern.
std::expected<PatternApplier, PatternSetupError> makePatternApplier(
    PatternApplierType type, std::int64_t pixelCount, const Effect& effect,
    const PatternModifierFunction& modifierValue, std::uint64_t seed = 0);

}  // namespace tarnovel
