#include "FPAggregators/FeatureValueSupport.h"

#include "FixtureSpecs/DMXFeatureSpec.h"
#include "FixtureSpecs/DMXFocusSpec.h"
#include "FixtureSpecs/DMXFogSpec.h"
#include "FixtureSpecs/DMXZoomSpec.h"
#include "FixtureSpecs/DefaultPayloads.h"

namespace tarnovel {

namespace {

double middle(ClosedRange<double> range) {
  return (range.lowerBound + range.upperBound) / 2;
}

void writeInitialPayload(const FeatureSpec& featureSpec, const FixtureSpec& fixtureSpec, FPCNode& node,
                         double intensity) {
  const Feature& feature = featureSpec.feature();
  if (feature.isCustom()) {
    const auto& custom = dynamic_cast<const CustomSpec&>(featureSpec);
    node.setCustomPayload(
        CustomPayload{CustomValue{std::max<std::int64_t>(0, custom.defaultOptionIndex()), 0}},
        feature.customIdentifier(), fixtureSpec);
    return;
  }
  if (std::optional<ClosedRange<double>> range = singleValueRange(fixtureSpec, feature)) {
    switch (feature.standardFeature()) {
      case StandardFeature::focus:
        node.setFocusPayload(FocusPayload{middle(*range)});
        return;
      case StandardFeature::zoom:
        node.setZoomPayload(ZoomPayload{middle(*range)});
        return;
      case StandardFeature::fog:
        node.setFogPayload(FogPayload{middle(*range)});
        return;
      default:
        break;
    }
  }
  switch (feature.standardFeature()) {
    case StandardFeature::onOff:
      writeDefaultPayload(node, dynamic_cast<const OnOffSpec&>(featureSpec));
      return;
    case StandardFeature::intensity:
      node.setIntensityPayload(IntensityPayload{intensity});
      return;
    case StandardFeature::color:
      writeDefaultPayload(node, dynamic_cast<const ColorSpec&>(featureSpec), fixtureSpec);
      return;
    case StandardFeature::colorWheel0:
    case StandardFeature::colorWheel1:
    case StandardFeature::colorWheel2:
      writeDefaultPayload(node, dynamic_cast<const ColorWheelSpec&>(featureSpec));
      return;
    case StandardFeature::goboWheel0:
    case StandardFeature::goboWheel1:
    case StandardFeature::goboWheel2:
      writeDefaultPayload(node, dynamic_cast<const GoboWheelSpec&>(featureSpec));
      return;
    case StandardFeature::prismWheel0:
    case StandardFeature::prismWheel1:
      writeDefaultPayload(node, dynamic_cast<const PrismWheelSpec&>(featureSpec));
      return;
    case StandardFeature::shutter:
      writeDefaultPayload(node, dynamic_cast<const ShutterSpec&>(featureSpec));
      return;
    case StandardFeature::iris:
      writeDefaultPayload(node, dynamic_cast<const IrisSpec&>(featureSpec));
      return;
    case StandardFeature::speed:
      writeDefaultPayload(node, dynamic_cast<const SpeedSpec&>(featureSpec));
      return;
    default:
      if (const FeatureSpecType* type = fixtureSpec.featureSpecBaseType().specType(feature))
        type->writeDefaultPayload(node);
      return;
  }
}

}  // namespace

void writeNewlyDefinedPayload(const FeatureSpec& featureSpec, const FixtureSpec& fixtureSpec, FPCNode& node) {
  writeInitialPayload(featureSpec, fixtureSpec, node, 1.0);
}

void writeNeutralDefaultPayload(const FeatureSpec& featureSpec, const FixtureSpec& fixtureSpec,
                                FPCNode& node) {
  writeInitialPayload(featureSpec, fixtureSpec, node, 0.0);
}

std::optional<ClosedRange<double>> singleValueRange(const FixtureSpec& fixtureSpec, const Feature& feature) {
  if (!feature.isStandard()) return std::nullopt;
  switch (feature.standardFeature()) {
    case StandardFeature::zoom:
      if (const auto* spec = dynamic_cast<const DMXZoomSpec*>(fixtureSpec.zoom())) return spec->angleRange();
      return std::nullopt;
    case StandardFeature::focus:
      if (const auto* spec = dynamic_cast<const DMXFocusSpec*>(fixtureSpec.focus()))
        return spec->focusRange();
      return std::nullopt;
    case StandardFeature::iris:
      if (const IrisSpec* spec = fixtureSpec.iris()) return spec->sizeRange();
      return std::nullopt;
    case StandardFeature::fog:
      if (const auto* spec = dynamic_cast<const DMXFogSpec*>(fixtureSpec.fog())) return spec->amountRange();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

void ensureConditions(const FeatureSpec& featureSpec, const FixtureSpec& fixtureSpec,
                      PersistentFPContainer& container) {
  if (const auto* dmx = dynamic_cast<const DMXFeatureSpec*>(&featureSpec))
    dmx->channelsManager().ensureConditions(container, fixtureSpec);
}

}  // namespace tarnovel
