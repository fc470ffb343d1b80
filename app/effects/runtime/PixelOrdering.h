#pragma once

// An effect's pixels in its pixel order: its extent (fixtures and beams) and
// its PixelOrder become a map from a position to the pixels that play at
// that position. Positions are usually 0, 1, 2 ...; spacing and the centre
// options give fractional and negative ones. Also the questions the editors
// and templates ask around orders: can a fixture carry an effect class,
// which granularity and which order suit a set of fixtures.
//
//   auto pixels = orderedEffectPixels(*effect->pixelOrder(), effect->extent(), *document,
//                                     effect->feature(), ZQPixelOrderGranularity::segment);
//
// Threads: pure functions (the random orders draw from the given source);
// any thread. Fixture specs are read under each fixture's spec lock, the
// fixtures and their names through the document's atomic boxes, the stage
// through its published snapshot (EffectStageGeometry.h).

#include "FPStorage/EffectExtent.h"
#include "TarnovelBase/EffectClass.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/PixelOrder.h"
#include "app/effects/runtime/EffectPixel.h"
#include "app/effects/runtime/EffectStageGeometry.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

class Document;
class Fixture;

// The pixels at one position, in a fixed order (no pixel twice).
using EffectPixelGroup = std::vector<EffectPixel>;
using OrderedEffectPixels = std::map<double, EffectPixelGroup>;

// A uniform whole number from 0 up to but excluding the bound (at least 1).
using EffectRandomSource = std::function<std::size_t(std::size_t bound)>;
// Seeded by the system, one generator per thread.
EffectRandomSource systemEffectRandomSource();

// The order's category (bits 16 to 31 of its type).
inline std::uint64_t pixelOrderCategory(ZQPixelOrderType type) {
  return (static_cast<std::uint64_t>(type) >> 16) & 0xFFFF;
}
// The direction of a direction order, radians (0 for other types).
double pixelOrderDirectionAngle(const PixelOrder& order);

// The granularity `granularity` applies only to the direction, name,
// address and random categories; none (or any other category) gives whole
// fixtures.
OrderedEffectPixels orderedEffectPixels(const PixelOrder& order, const EffectExtent& extent,
                                        const Document& document, const Feature& feature,
                                        std::optional<ZQPixelOrderGranularity> granularity,
                                        const EffectRandomSource& random = systemEffectRandomSource());

// The steps of the order, for pixels already made; each takes the positions
// of the step before (exposed for the tests of each step).
struct EffectPixelPositioning {
  static OrderedEffectPixels alongDirection(const std::vector<EffectPixel>& pixels,
                                            const EffectStageSnapshot* stage, double angle,
                                            bool considerSpacing);
  static OrderedEffectPixels bySorting(std::vector<EffectPixel> pixels, ZQPixelOrderType type);
  static OrderedEffectPixels shuffled(std::vector<EffectPixel> pixels, const EffectRandomSource& random);
  static OrderedEffectPixels fromPixelRefs(const std::vector<EffectPixel>& pixels,
                                           const std::optional<OrderedPixelRefs>& refs);
  static OrderedEffectPixels groupingIntoBlocks(const OrderedEffectPixels& positions, std::int64_t blockSize);
  static OrderedEffectPixels repeating(const OrderedEffectPixels& positions, std::int64_t repeatInterval);
  static OrderedEffectPixels centering(const OrderedEffectPixels& positions, bool outward,
                                       ZQPixelOrderOptions options);
};

// The fixtures of the extent that the document knows, in the document's
// fixture order.
std::vector<std::shared_ptr<Fixture>> effectExtentFixtures(const EffectExtent& extent,
                                                           const Document& document);
// One pixel per beam group of the fixture's spec for the feature that the
// extent covers; none without spec or feature spec.
std::vector<EffectPixel> segmentPixelsOfFixture(const std::shared_ptr<Fixture>& fixture,
                                                const Feature& feature, const EffectExtent& extent);
// The pixel's stage location: its fixture's first stage item's centre, or
// the centre of the group's first beam; the origin without item.
platform::Point effectPixelStageLocation(const EffectPixel& pixel, const EffectStageSnapshot* stage);

// Pixel refs shuffled, the k-th alone at position k (the refs of a new
// random-fixed order).
OrderedPixelRefs shuffledPixelRefs(std::vector<EffectPixelRef> refs, const EffectRandomSource& random);
std::vector<EffectPixelRef> makeOrderedPixelRefs(const std::vector<EffectPixel>& pixels);

// Whether the fixture's current spec can carry an effect of the class on
// the feature.
bool fixtureSupportsEffectClass(const Fixture& fixture, const Feature& feature, EffectClass effectClass);
bool pixelOrderAllowsSegmentGranularity(const Feature& feature,
                                        const std::vector<std::shared_ptr<Fixture>>& fixtures,
                                        ZQPixelOrderType type, EffectClass effectClass);
ZQPixelOrderGranularity suggestedPixelOrderGranularity(const Feature& feature, const EffectExtent& extent,
                                                       const Document& document, EffectClass effectClass);
std::shared_ptr<const PixelOrder> suggestedPixelOrder(const EffectExtent& extent, const Document& document,
                                                      ZQPixelOrderGranularity granularity,
                                                      const Feature& feature, bool fromCenter, bool toCenter,
                                                      EffectClass effectClass);

}  // namespace tarnovel
