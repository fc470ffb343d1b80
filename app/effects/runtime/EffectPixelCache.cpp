#include "app/effects/runtime/EffectPixelCache.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/Fixture.h"

#include <algorithm>

namespace tarnovel {

EffectPixelCache EffectPixelCache::build(const OrderedEffectPixels& orderedPixels,
                                         const std::vector<std::shared_ptr<const FixtureSpec>>& specs,
                                         ZQPixelOrderGranularity granularity) {
  EffectPixelCache cache;
  cache.granularity_ = granularity;
  cache.pixelCount_ = static_cast<std::int64_t>(orderedPixels.size());
  std::int64_t highest = 0;
  for (const auto& spec : specs)
    if (spec) highest = std::max(highest, spec->index());
  const auto size = static_cast<std::size_t>(highest) + 1;

  if (granularity == ZQPixelOrderGranularity::fixture) {
    cache.locationsByFixtureIndex_.assign(size, 0.0);
  } else {
    cache.locationsByFixtureAndBeamGroup_.assign(size, {});
    for (const auto& spec : specs) {
      if (!spec || spec->index() < 0) continue;
      cache.locationsByFixtureAndBeamGroup_[static_cast<std::size_t>(spec->index())].assign(
          static_cast<std::size_t>(std::max<std::int64_t>(spec->numberOfBeams(), 0)), 0.0);
    }
  }

  for (const auto& [position, pixels] : orderedPixels) {
    for (const auto& pixel : pixels) {
      auto spec = pixel.fixture ? pixel.fixture->spec() : nullptr;
      if (!spec || spec->index() < 0) continue;
      const auto index = static_cast<std::size_t>(spec->index());
      if (granularity == ZQPixelOrderGranularity::fixture) {
        if (index < cache.locationsByFixtureIndex_.size()) cache.locationsByFixtureIndex_[index] = position;
        continue;
      }
      if (!pixel.beamGroup || index >= cache.locationsByFixtureAndBeamGroup_.size()) continue;
      auto& groups = cache.locationsByFixtureAndBeamGroup_[index];
      const std::size_t group = pixel.beamGroup->index();
      if (group < groups.size()) groups[group] = position;
    }
  }
  return cache;
}

double EffectPixelCache::pixelLocation(const FixtureSpec& spec, std::uint16_t beamGroupIndex) const {
  const auto index = static_cast<std::size_t>(spec.index());
  if (granularity_ == ZQPixelOrderGranularity::fixture)
    return index < locationsByFixtureIndex_.size() ? locationsByFixtureIndex_[index] : 0.0;
  if (index >= locationsByFixtureAndBeamGroup_.size()) return 0.0;
  const auto& groups = locationsByFixtureAndBeamGroup_[index];
  return beamGroupIndex < groups.size() ? groups[beamGroupIndex] : 0.0;
}

}  // namespace tarnovel
