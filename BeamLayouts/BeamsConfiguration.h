#pragma once

// A fixture's whole beam index space: the beams of its layout first, then
// the beams of its additional beams regions (named groups outside the
// layout: a strobe tube, an effect ring) in list order.

#include "BeamLayouts/AnyBeamLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnovel {

class BeamsConfiguration {
 public:
  struct AdditionalBeamsRegion {
    // Typed by the user and shown as it is.
    std::string name;
    std::int64_t numberOfBeams = 0;

    // What the editor allows per region.
    static constexpr std::int64_t minNumberOfBeams = 1;
    static constexpr std::int64_t maxNumberOfBeams = 512;

    // "Strobe (4)"
    std::string description() const;

    // {"name": "...", "numberOfBeams": n}; decoding refuses a negative count
    // and one above 65535.
    void encode(platform::Encoder& encoder) const;
    static AdditionalBeamsRegion decode(platform::Decoder& decoder);

    friend bool operator==(const AdditionalBeamsRegion&, const AdditionalBeamsRegion&) = default;
  };

  explicit BeamsConfiguration(AnyBeamLayout beamLayout = NoBeamLayout(),
                              std::vector<AdditionalBeamsRegion> additionalBeamsRegions = {})
      : beamLayout(std::move(beamLayout)), additionalBeamsRegions(std::move(additionalBeamsRegions)) {}

  AnyBeamLayout beamLayout;
  std::vector<AdditionalBeamsRegion> additionalBeamsRegions;

  // The layout's beams plus those of every region (saturating far above
  // 65535 rather than overflowing).
  std::int64_t numberOfBeams() const;
  // As a 16-bit number; a total above 65535 is reported and answered as 65535.
  BeamIndex numberOfBeamsAsUInt16() const;
  std::int64_t numberOfMainBeams() const;
  BeamIndex numberOfMainBeamsAsUInt16() const;

  // The layout's regions, then one selectable region per additional region
  // named by its name, holding its beams (empty for a region of no beams).
  std::vector<BeamLayoutRegion> beamLayoutRegions() const;
  // The beams of entry i of beamLayoutRegions(); an empty set (reported)
  // for an index beyond the list.
  BeamIndexSet beamIndexesOfRegion(std::size_t index) const;
  // The first and last beam of additional region i; none (reported) for no
  // such region or a region without beams.
  std::optional<ClosedBeamIndexRange> beamRangeOfAdditionalRegion(std::size_t index) const;

  // The configuration of a new profile: the type's default layout, plus one
  // region of 1 beam when that layout has no beams.
  static BeamsConfiguration initialBeamsConfiguration(ZQFixtureType fixtureType, std::int64_t numberOfBeams);
  // The configuration of a profile stored with beam positions (before
  // layouts existed). Points that cannot become grid cells (not finite,
  // beyond the grid's coordinates) are left out of a grid, with an error
  // on the main log.
  static BeamsConfiguration beamsConfigurationFromPoints(const std::vector<platform::Point>& points,
                                                         ZQFixtureType fixtureType);

  // Replaces an undefined layout by what the fixture type uses; beams it
  // cannot place go into an additional region.
  void migrateUndefinedBeamLayout(ZQFixtureType fixtureType);
  // Replaces a layout the fixture type does not support, or shrinks one that
  // exceeds its limits; a configuration without beams gets one region of 1
  // beam. Fixture type codes outside the profile model's keep their layout.
  void fixBeamLayout(ZQFixtureType fixtureType);

  friend bool operator==(const BeamsConfiguration& a, const BeamsConfiguration& b) {
    return EquatableBeamLayout(a.beamLayout) == EquatableBeamLayout(b.beamLayout) &&
           a.additionalBeamsRegions == b.additionalBeamsRegions;
  }
};

// The key of the name of a region made for beams without a layout.
inline constexpr const char* kAdditionalBeamsInitialRegionNameKey =
    "FED-BeamLayoutEditor-AdditionalBeamsInitialRegionName";

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::BeamsConfiguration::AdditionalBeamsRegion> {
  std::size_t operator()(const tarnovel::BeamsConfiguration::AdditionalBeamsRegion& region) const noexcept;
};
template <>
struct std::hash<tarnovel::BeamsConfiguration> {
  std::size_t operator()(const tarnovel::BeamsConfiguration& configuration) const noexcept;
};
