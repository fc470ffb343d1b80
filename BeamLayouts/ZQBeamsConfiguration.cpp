#include "BeamLayouts/ZQBeamsConfiguration.h"

#include "platform/coding/Coding.h"
#include "platform/log/Log.h"

namespace tarnovel {

std::shared_ptr<ZQBeamsConfiguration> ZQBeamsConfiguration::initialBeamsConfigurationForFixtureType(
    ZQFixtureType fixtureType, std::int64_t numberOfBeams) {
  return std::make_shared<ZQBeamsConfiguration>(
      BeamsConfiguration::initialBeamsConfiguration(fixtureType, numberOfBeams));
}

std::shared_ptr<ZQBeamsConfiguration> ZQBeamsConfiguration::beamsConfigurationFromPoints(
    const std::vector<platform::Point>& points, ZQFixtureType fixtureType) {
  return std::make_shared<ZQBeamsConfiguration>(
      BeamsConfiguration::beamsConfigurationFromPoints(points, fixtureType));
}

std::shared_ptr<ZQBeamsConfiguration> ZQBeamsConfiguration::fixBeamLayoutForFixtureType(
    ZQFixtureType fixtureType) const {
  BeamsConfiguration configuration = wrappedConfiguration();
  configuration.fixBeamLayout(fixtureType);
  return std::make_shared<ZQBeamsConfiguration>(std::move(configuration));
}

std::shared_ptr<ZQBeamsConfiguration> ZQBeamsConfiguration::migrateForFixtureType(
    ZQFixtureType fixtureType) const {
  BeamsConfiguration configuration = wrappedConfiguration();
  configuration.migrateUndefinedBeamLayout(fixtureType);
  return std::make_shared<ZQBeamsConfiguration>(std::move(configuration));
}

std::shared_ptr<ZQBeamLayout> ZQBeamsConfiguration::beamLayout() const {
  return std::make_shared<ZQBeamLayout>(wrappedConfiguration().beamLayout);
}

void ZQBeamsConfiguration::setBeamLayout(const ZQBeamLayout& beamLayout) {
  BeamsConfiguration configuration = wrappedConfiguration();
  configuration.beamLayout = beamLayout.wrappedBeamLayout();
  setWrappedConfiguration(std::move(configuration));
}

std::optional<platform::Data> ZQBeamsConfiguration::encodedAdditionalBeams() const {
  auto data = platform::encodeToPropertyList(wrappedConfiguration().additionalBeamsRegions);
  if (!data) {
    platform::Logger::main().fault("*** Caught error while encoding additional beams: {}",
                                   data.error().description());
    return std::nullopt;
  }
  return std::move(*data);
}

void ZQBeamsConfiguration::decodeAdditionalBeamsFromData(const std::optional<platform::Data>& data) {
  if (!data) return;
  auto regions =
      platform::decodeFromPropertyList<std::vector<BeamsConfiguration::AdditionalBeamsRegion>>(*data);
  if (!regions) {
    platform::Logger::main().fault("*** Caught error while decoding additional beams: {}",
                                   regions.error().description());
    return;
  }
  // Beam indexes are 16-bit: regions that would push the fixture beyond
  // 65535 beams are refused as a whole.
  std::int64_t total = wrappedConfiguration().numberOfMainBeams();
  for (const auto& region : *regions) total = detail::saturatingAdd(total, region.numberOfBeams);
  if (total > kMaxNumberOfBeams) {
    platform::Logger::main().fault(
        "*** Caught error while decoding additional beams: {} beams in all, more than {}.", total,
        kMaxNumberOfBeams);
    return;
  }
  BeamsConfiguration configuration = wrappedConfiguration();
  configuration.additionalBeamsRegions = std::move(*regions);
  setWrappedConfiguration(std::move(configuration));
}

}  // namespace tarnovel
