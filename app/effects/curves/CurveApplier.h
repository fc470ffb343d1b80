#pragma once

// The writers of curve effects: for one pixel node they find the effect's
// place in its cycle, evaluate every subfeature's curve for the pixel (each
// further place in the pixel order lags by the subfeature's time offset)
// and write the values into the node's payload of the feature.
//
//   auto applier = CurveApplier::make(Feature::intensity, EffectColorModel::hsb, curves, offsets, false,
//   false); applier->apply(node, timing, spec, location);          // every node, every frame
//
// A value: built on the mixing queue when the effect changes, used there
// without locks. apply allocates nothing.

#include "FPStorage/MixingSessionStore.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/Curve.h"
#include "TarnovelBase/EffectClass.h"
#include "TarnovelBase/Feature.h"
#include "app/effects/runtime/EffectRunnerBase.h"
#include "app/effects/runtime/FanningEffectRunner.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <vector>

namespace tarnovel {

// The stored "colorModel": anything but rgb (1) and cmy (2) reads as hsb.
EffectColorModel effectColorModelFromRawValue(std::int64_t rawValue);

// Eight for colour, two for pan/tilt, one for every other feature.
std::size_t subfeatureCount(const Feature& feature);

inline constexpr std::size_t kMaxCurveSubfeatures = 8;

struct CurveApplier {
  // The writer of the feature (the same table as the fanning writers), or
  // internalInconsistency "Feature "<feature>" is not supported.".
  static std::expected<CurveApplier, TarnovelError> make(Feature feature, EffectColorModel colorModel,
                                                         std::vector<Curve> curves,
                                                         std::vector<double> effectiveTimeOffsets,
                                                         bool mirrorPan, bool mirrorTilt);

  Feature feature;
  FanningApplierType type = FanningApplierType::intensity;
  EffectColorModel colorModel = EffectColorModel::hsb;
  std::vector<Curve> curves;
  std::vector<double> effectiveTimeOffsets;
  bool mirrorPan = false;
  bool mirrorTilt = false;

  // The effect's place in its cycle: clock timing not reduced to one cycle,
  // beat timing held within the current period.
  static double cyclePosition(const EffectRunnerBase::Timing& timing);
  // The curves' values for the pixel, each cut to 0...1; returns how many.
  std::size_t subfeatureValues(double cyclePosition, double location,
                               std::array<double, kMaxCurveSubfeatures>& values) const;
  void apply(IntermediateFPCNode& node, const EffectRunnerBase::Timing& timing, const FixtureSpec& spec,
             double location) const;
};

}  // namespace tarnovel
