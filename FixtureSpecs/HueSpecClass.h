#pragma once

// The type object of a Hue spec class: the family's table and the class's
// default payload.

#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/HueFeatureSpec.h"

namespace tarnovel {

template <class Spec>
class HueFeatureSpecClass final : public FeatureSpecType {
 public:
  const FeatureSpecType* specType(const Feature& feature) const override {
    return HueFeatureSpec::baseType().specType(feature);
  }
  void writeDefaultPayload(FPCNode& node) const override { Spec::writeDefaultPayload(node); }
};

template <class Spec>
const FeatureSpecType& hueFeatureSpecClass() {
  static const HueFeatureSpecClass<Spec> type;
  return type;
}

}  // namespace tarnovel
