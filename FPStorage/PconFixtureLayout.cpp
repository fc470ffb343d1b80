#include "FPStorage/PconFixtureLayout.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "platform/log/Assert.h"

#include <fmt/core.h>

#include <utility>

namespace tarnovel {

template <PconFeature F>
PconFixtureLayout<F>::PconFixtureLayout(PconNodeLayout<F> fixtureFeaturesLayout,
                                        PconNodeLayout<F> segmentFeaturesLayout,
                                        std::int64_t numberOfSegments)
    : fixtureFeaturesLayout_(std::move(fixtureFeaturesLayout)),
      segmentFeaturesLayout_(std::move(segmentFeaturesLayout)),
      numberOfSegments_(numberOfSegments) {
  if (numberOfSegments < 0)
    platform::fatal(fmt::format("Negative number of segments {} for a fixture layout.", numberOfSegments));
  std::int64_t segments = 0;
  if (__builtin_mul_overflow(numberOfSegments, segmentFeaturesLayout_.totalBytes(), &segments) ||
      __builtin_add_overflow(fixtureFeaturesLayout_.totalBytes(), segments, &totalBytes_))
    platform::fatal(fmt::format("Overflow while laying out {} segments of {} bytes.", numberOfSegments,
                                segmentFeaturesLayout_.totalBytes()));
}

template <PconFeature F>
PconResult<PconFixtureLayout<F>> PconFixtureLayout<F>::init(const FeaturesByLevel& featuresByLevel,
                                                            std::int64_t numberOfSegments) {
  auto nodeLayout = [&](FPLevel level) -> PconResult<PconNodeLayout<F>> {
    auto found = featuresByLevel.find(level);
    if (found == featuresByLevel.end()) return PconNodeLayout<F>();
    return PconNodeLayout<F>::init(std::span<const F>(found->second));
  };
  PconResult<PconNodeLayout<F>> fixture = nodeLayout(FPLevel::fixture);
  if (!fixture) return std::unexpected(std::move(fixture.error()));
  PconResult<PconNodeLayout<F>> segment = nodeLayout(FPLevel::segment);
  if (!segment) return std::unexpected(std::move(segment.error()));
  return PconFixtureLayout(std::move(*fixture), std::move(*segment), numberOfSegments);
}

template <PconFeature F>
PconFixtureLayout<F> PconFixtureLayout<F>::makeLayout(const FixtureSpec& fixtureSpec,
                                                      bool includeAllFeatures) {
  std::vector<Feature> features;
  if (includeAllFeatures) {
    features = Feature::allStandardFeatures();
    for (const CustomSpec* spec : fixtureSpec.customFeatureSpecs()) features.push_back(spec->feature());
  } else {
    for (const Feature& feature : fixtureSpec.supportedFeatures())
      if (feature != Feature::lamp && feature != Feature::command) features.push_back(feature);
  }
  FeaturesByLevel byLevel;
  for (const Feature& feature : features)
    if (std::optional<F> converted = PconFeatureTraits<F>::initFromFeature(feature, fixtureSpec))
      byLevel[level(feature)].push_back(std::move(*converted));
  PconResult<PconFixtureLayout> layout =
      init(byLevel, static_cast<std::int64_t>(fixtureSpec.numberOfSegments()));
  if (!layout)
    platform::fatal("Error while creating PconFixtureLayout: " + layout.error().description() + ".");
  return std::move(*layout);
}

template <PconFeature F>
void PconFixtureLayout<F>::writeDefaultPayloads(std::byte* blockStart) const {
  fixtureFeaturesLayout_.writeDefaultPayloads(blockStart);
  std::byte* segment = blockStart + fixtureFeaturesLayout_.totalBytes();
  for (std::int64_t index = 0; index < numberOfSegments_; ++index) {
    segmentFeaturesLayout_.writeDefaultPayloads(segment);
    segment += segmentFeaturesLayout_.totalBytes();
  }
}

template <PconFeature F>
std::string PconFixtureLayout<F>::description() const {
  return fmt::format("[PconFixtureLayout<{}>: fixture {}, {} x segment {}]", PconFeatureTraits<F>::typeName,
                     fixtureFeaturesLayout_.description(), numberOfSegments_,
                     segmentFeaturesLayout_.description());
}

template class PconFixtureLayout<Feature>;
template class PconFixtureLayout<SessionFeature>;

}  // namespace tarnovel
