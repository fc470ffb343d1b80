#pragma once

// The position of every pixel of an effect in its pixel order, looked up by
// the fixture spec a runner has in hand at every frame: one double per
// fixture (fixture granularity) or per fixture and beam group (segment
// granularity). Built from the ordered pixels whenever they change; the
// lookup is two bounds checks and a read, no allocation, no lock.
//
//   auto cache = EffectPixelCache::build(orderedPixels, specs, ZQPixelOrderGranularity::segment);
//   double location = cache.pixelLocation(*spec, beamGroupIndex);
//
// Pixels whose fixture has no spec, whose spec index lies past the given
// specs, whose beam group is missing (segment cache) or past the fixture's
// beams are skipped at the build: they read 0, as unknown pixels do.
//
// Threads: built and read on the mixing queue; an immutable value after the
// build.

#include "TarnovelBase/PixelOrder.h"
#include "app/effects/runtime/PixelOrdering.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnovel {

class FixtureSpec;

class EffectPixelCache {
 public:
  static EffectPixelCache build(const OrderedEffectPixels& orderedPixels,
                                const std::vector<std::shared_ptr<const FixtureSpec>>& specs,
                                ZQPixelOrderGranularity granularity);

  ZQPixelOrderGranularity granularity() const { return granularity_; }
  // The number of positions (not pixels) of the ordered pixels.
  std::int64_t pixelCount() const { return pixelCount_; }

  // 0 for anything the cache does not know. The fixture-granularity cache
  // ignores the beam group index.
  double pixelLocation(const FixtureSpec& spec, std::uint16_t beamGroupIndex) const;

 private:
  ZQPixelOrderGranularity granularity_ = ZQPixelOrderGranularity::fixture;
  std::int64_t pixelCount_ = 0;
  // Fixture granularity: by fixture spec index.
  std::vector<double> locationsByFixtureIndex_;
  // Segment granularity: by fixture spec index, then beam group index.
  std::vector<std::vector<double>> locationsByFixtureAndBeamGroup_;
};

}  // namespace tarnovel
