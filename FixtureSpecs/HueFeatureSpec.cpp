#include "FixtureSpecs/HueFeatureSpec.h"

#include "FixtureSpecs/BeamGroup.h"
#include "FixtureSpecs/FixtureSpecError.h"
#include "FixtureSpecs/HueColorSpec.h"
#include "FixtureSpecs/HueCustomSpec.h"
#include "FixtureSpecs/HueIntensitySpec.h"
#include "FixtureSpecs/HueOnOffSpec.h"
#include "HueOutput/values/HueRequest.h"
#include "platform/coding/CodingValue.h"
#include "platform/log/Log.h"

#include <string>

namespace tarnovel {

namespace {

class HueBaseType final : public FeatureSpecType {
 public:
  const FeatureSpecType* specType(const Feature& feature) const override {
    if (feature.isCustom()) return nullptr;
    switch (feature.standardFeature()) {
      case StandardFeature::onOff:
        return &HueOnOffSpec::type();
      case StandardFeature::intensity:
        return &HueIntensitySpec::type();
      case StandardFeature::color:
        return &HueColorSpec::type();
      default:
        return nullptr;
    }
  }
  void writeDefaultPayload(FPCNode&) const override {}
};

template <class Spec>
std::shared_ptr<const HueFeatureSpec> makeLoggingErrors(const Feature& feature,
                                                        const platform::CodingDictionary& capabilities) {
  try {
    return std::make_shared<const Spec>(feature, capabilities);
  } catch (const FixtureSpecError& error) {
    if (!error.isFeatureNotSupported()) {
      platform::Logger::main().debug("*** Caught error while creating feature spec of type {}: {}",
                                     Spec::className, error.description());
    }
    return nullptr;
  }
}

}  // namespace

const FeatureSpecType& HueFeatureSpec::baseType() {
  static const HueBaseType type;
  return type;
}

std::uint8_t HueFeatureSpec::featureMaskBit() const {
  return feature_.standardRawValue();
}

const std::vector<BeamGroup>& HueFeatureSpec::beamGroups() const {
  static const std::vector<BeamGroup> groups{BeamGroup::single()};
  return groups;
}

void HueFeatureSpec::writeLightState(HueRequest&, FixtureStateInterface&) const {}
void HueFeatureSpec::writeHighlightPayload(FPCNode&, const FixtureSpec&) const {}
void HueFeatureSpec::writeDarkPayload(FPCNode&, const FixtureSpec&) const {}
void HueFeatureSpec::writeZeroPayload(FPCNode&) const {}
void HueFeatureSpec::ensureConditions(FixtureStateInterface&, const FixtureSpec&) const {}

std::expected<void, TarnovelError> HueFeatureSpec::constrainPayload(AnyFeaturePayload&) const {
  return {};
}

namespace hue_capabilities {

bool boolValue(const platform::CodingDictionary& capabilities, std::string_view key) {
  const platform::CodingValue* value = capabilities.find(key);
  return value && value->boolValue().value_or(false);
}

std::optional<double> numberValue(const platform::CodingDictionary& capabilities, std::string_view key) {
  const platform::CodingValue* value = capabilities.find(key);
  if (!value) return std::nullopt;
  if (std::optional<double> real = value->realValue()) return real;
  if (std::optional<std::int64_t> integer = value->int64Value()) return static_cast<double>(*integer);
  if (std::optional<std::uint64_t> integer = value->uint64Value()) return static_cast<double>(*integer);
  return std::nullopt;
}

}  // namespace hue_capabilities

std::shared_ptr<const HueFeatureSpec> HueFeatureSpecsCreator::makeStandardSpec(
    StandardFeature feature, const platform::CodingDictionary& capabilities) {
  Feature wrapped = Feature::standard(feature);
  switch (feature) {
    case StandardFeature::onOff:
      return makeLoggingErrors<HueOnOffSpec>(wrapped, capabilities);
    case StandardFeature::intensity:
      return makeLoggingErrors<HueIntensitySpec>(wrapped, capabilities);
    case StandardFeature::color:
      return makeLoggingErrors<HueColorSpec>(wrapped, capabilities);
    default:
      return nullptr;
  }
}

std::vector<std::shared_ptr<const HueFeatureSpec>> HueFeatureSpecsCreator::makeSpecs(
    const platform::CodingDictionary& capabilities, std::string_view modelID) {
  std::vector<std::shared_ptr<const HueFeatureSpec>> specs;
  for (const Feature& feature : Feature::allStandardFeatures()) {
    if (auto spec = makeStandardSpec(feature.standardFeature(), capabilities))
      specs.push_back(std::move(spec));
  }

  if (!hue_capabilities::boolValue(capabilities, "supportsEffects")) return specs;
  const platform::CodingValue* namesValue = capabilities.find("effectNames");
  const platform::CodingValue::Array* names = namesValue ? namesValue->arrayValue() : nullptr;
  if (!names) return specs;
  std::vector<std::string> effectNames;
  effectNames.reserve(names->size());
  for (const platform::CodingValue& name : *names) {
    const std::string* text = name.stringValue();
    if (!text) return specs;
    effectNames.push_back(*text);
  }
  Feature feature = Feature::custom(
      Feature::makeNamedCustomIdentifier(modelID, stringValue(HueCustomFeatureSubtype::effects)));
  try {
    specs.push_back(std::make_shared<const HueCustomSpec>(feature, capabilities, effectNames, 0));
  } catch (const FixtureSpecError& error) {
    if (!error.isFeatureNotSupported()) {
      platform::Logger::main().debug("*** Caught error while creating feature spec of type HueCustomSpec: {}",
                                     error.description());
    }
  }
  return specs;
}

}  // namespace tarnovel
