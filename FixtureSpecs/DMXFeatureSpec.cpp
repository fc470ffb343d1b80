#include "FixtureSpecs/DMXFeatureSpec.h"

#include "platform/log/Assert.h"

namespace tarnovel {

// ---- Types and the class table

const FeatureSpecType* DMXFeatureSpecType::specType(const Feature& feature) const {
  return DMXFeatureSpec::specClass(feature);
}

void DMXFeatureSpecClassTable::add(StandardFeature feature, const DMXFeatureSpecType& type) {
  standard_[rawValue(feature)] = &type;
}

void DMXFeatureSpecClassTable::add(std::initializer_list<StandardFeature> features,
                                   const DMXFeatureSpecType& type) {
  for (StandardFeature feature : features) add(feature, type);
}

const DMXFeatureSpecType* DMXFeatureSpecClassTable::standard(StandardFeature feature) const {
  return standard_[rawValue(feature)];
}

const DMXFeatureSpecClassTable& DMXFeatureSpec::classTable() {
  static const DMXFeatureSpecClassTable table = [] {
    DMXFeatureSpecClassTable filled;
    registerDMXFeatureSpecClasses(filled);
    return filled;
  }();
  return table;
}

const DMXFeatureSpecType* DMXFeatureSpec::specClass(const Feature& feature) {
  const DMXFeatureSpecClassTable& table = classTable();
  if (feature.isCustom()) return table.custom();
  return table.standard(feature.standardFeature());
}

const DMXFeatureSpecType& DMXFeatureSpec::baseType() {
  return dmxFeatureSpecClass<DMXFeatureSpec>();
}

// ---- The base operations

std::uint8_t DMXFeatureSpec::featureMaskBit() const {
  if (feature_.isCustom()) platform::fatal("This property must only be used with standard features!");
  return feature_.standardRawValue();
}

void DMXFeatureSpec::writeChannelValues(FixtureStateInterface&) const {}

bool DMXFeatureSpec::isTemporaryValueActive(const FixtureStateInterface&) const {
  return false;
}

void DMXFeatureSpec::writeHighlightPayload(FPCNode&, const FixtureSpec&) const {}

void DMXFeatureSpec::writeDarkPayload(FPCNode&, const FixtureSpec&) const {}

void DMXFeatureSpec::writeZeroPayload(FPCNode&) const {}

void DMXFeatureSpec::ensureConditions(FixtureStateInterface& fixtureState,
                                      const FixtureSpec& fixtureSpec) const {
  channelsManager_.ensureConditions(fixtureState, fixtureSpec);
}

std::expected<void, TarnovelError> DMXFeatureSpec::constrainPayload(AnyFeaturePayload&) const {
  return {};
}

std::string DMXFeatureSpec::description() const {
  const DMXFeatureSpecType* type = specClass(feature_);
  std::string name(type ? type->className() : className);
  return name + " " + feature_.description();
}

void DMXFeatureSpec::finishBase(ChannelBuilder& builder, std::optional<std::vector<BeamGroup>> beamGroups,
                                std::int64_t numberOfBeams, const DMXFeatureSpecsCreationContext& context,
                                CapabilitySet& usedCapabilities) {
  beamGroupsMap_ = BeamGroupsMap(std::move(beamGroups), numberOfBeams, context.segments);
  channelsManager_ = DMXFeatureSpecChannelsManager(std::move(builder.outputChannels));
  usedCapabilities.insert(builder.usedCapabilities.begin(), builder.usedCapabilities.end());
  builder = ChannelBuilder{};
}

}  // namespace tarnovel
