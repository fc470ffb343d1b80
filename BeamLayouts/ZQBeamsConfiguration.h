#pragma once

// A beams configuration as the profile model holds it, with the conversions
// and migrations a profile needs and the stored form of the additional
// beams regions (the profile's key "additionalBeamsData": a binary property
// list of the regions).
//
// Changed in place only by setBeamLayout and decodeAdditionalBeamsFromData,
// before a profile installs it; once installed it is only read, from any
// thread.

#include "BeamLayouts/BeamsConfiguration.h"
#include "BeamLayouts/ZQBeamLayout.h"
#include "platform/core/Data.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

class ZQBeamsConfiguration {
 public:
  explicit ZQBeamsConfiguration(BeamsConfiguration configuration)
      : wrappedConfiguration_(std::move(configuration)) {}
  // The layout of the given object (copied) and no additional regions.
  explicit ZQBeamsConfiguration(const ZQBeamLayout& beamLayout)
      : wrappedConfiguration_(beamLayout.wrappedBeamLayout()) {}
  ZQBeamsConfiguration() = delete;
  virtual ~ZQBeamsConfiguration() = default;

  static std::shared_ptr<ZQBeamsConfiguration> initialBeamsConfigurationForFixtureType(
      ZQFixtureType fixtureType, std::int64_t numberOfBeams);
  // From the positions of legacy beams, in beam order.
  static std::shared_ptr<ZQBeamsConfiguration> beamsConfigurationFromPoints(
      const std::vector<platform::Point>& points, ZQFixtureType fixtureType);

  // New configurations; the receiver stays as it is.
  std::shared_ptr<ZQBeamsConfiguration> fixBeamLayoutForFixtureType(ZQFixtureType fixtureType) const;
  std::shared_ptr<ZQBeamsConfiguration> migrateForFixtureType(ZQFixtureType fixtureType) const;

  virtual const BeamsConfiguration& wrappedConfiguration() const { return wrappedConfiguration_; }
  virtual void setWrappedConfiguration(BeamsConfiguration configuration) {
    wrappedConfiguration_ = std::move(configuration);
  }
  // A new object holding a copy of the layout, at every call.
  virtual std::shared_ptr<ZQBeamLayout> beamLayout() const;
  // Replaces the layout by a copy of the given one's; the regions stay.
  virtual void setBeamLayout(const ZQBeamLayout& beamLayout);
  virtual std::int64_t numberOfBeams() const { return wrappedConfiguration_.numberOfBeams(); }
  virtual std::int64_t numberOfMainBeams() const { return wrappedConfiguration_.numberOfMainBeams(); }

  // The regions as a binary property list; none (and the fault logged)
  // when they cannot be encoded.
  virtual std::optional<platform::Data> encodedAdditionalBeams() const;
  // No data changes nothing. Data that decodes replaces the regions; data
  // that does not (or whose beams with the layout's would exceed 65535) is
  // logged as a fault and the regions stay.
  virtual void decodeAdditionalBeamsFromData(const std::optional<platform::Data>& data);

 private:
  BeamsConfiguration wrappedConfiguration_;
};

}  // namespace tarnovel
