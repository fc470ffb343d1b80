#include "app/effects/runtime/PixelOrdering.h"

#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "FixtureSpecs/ZQCustomOptionSpec.h"
#include "TarnovelBase/FixtureType.h"
#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <unordered_set>
#include <utility>

namespace tarnovel {

namespace {

constexpr std::uint64_t kDirectionCategory = 1;
constexpr std::uint64_t kNameCategory = 2;
constexpr std::uint64_t kAddressCategory = 3;
constexpr std::uint64_t kRandomCategory = 8;
constexpr std::uint64_t kCustomCategory = 9;
constexpr std::int64_t kSplineShape = 9;

bool standardFeatureSupportsSegmentGranularity(const Feature& feature) {
  return !feature.isCustom() && (feature == Feature::intensity || feature == Feature::color ||
                                 feature == Feature::panTilt || feature == Feature::shutter);
}

double roundedTo(double value, double scale) {
  return std::round(value * scale) / scale;
}

void appendUnique(EffectPixelGroup& group, const EffectPixelGroup& more) {
  for (const auto& pixel : more)
    if (std::find(group.begin(), group.end(), pixel) == group.end()) group.push_back(pixel);
}

OrderedEffectPixels onePixelPerPosition(const std::vector<EffectPixel>& pixels) {
  OrderedEffectPixels result;
  for (std::size_t k = 0; k < pixels.size(); ++k) result[static_cast<double>(k)] = {pixels[k]};
  return result;
}

bool matchesPixelRef(const EffectPixel& pixel, const EffectPixelRef& ref) {
  if (pixel.fixture->uuid() != ref.fixtureID) return false;
  if (!ref.beamGroupIndex) return !pixel.beamGroup;
  return pixel.beamGroup && pixel.beamGroup->index() == *ref.beamGroupIndex;
}

}  // namespace

EffectRandomSource systemEffectRandomSource() {
  return [](std::size_t bound) -> std::size_t {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    if (bound <= 1) return 0;
    return std::uniform_int_distribution<std::size_t>(0, bound - 1)(generator);
  };
}

double pixelOrderDirectionAngle(const PixelOrder& order) {
  const auto raw = static_cast<std::uint64_t>(order.type());
  if (pixelOrderCategory(order.type()) != kDirectionCategory) return 0;
  if (order.type() == ZQPixelOrderType::customDirection) return -order.angle();
  constexpr double pi = std::numbers::pi;
  switch (raw & 0xFF) {
    case 1:
      return pi;
    case 2:
      return 3 * pi / 2;
    case 3:
      return pi / 2;
    case 4:
      return 7 * pi / 4;
    case 5:
      return 3 * pi / 4;
    case 6:
      return pi / 4;
    case 7:
      return 5 * pi / 4;
    default:
      return 0;
  }
}

std::vector<std::shared_ptr<Fixture>> effectExtentFixtures(const EffectExtent& extent,
                                                           const Document& document) {
  std::vector<std::shared_ptr<Fixture>> result;
  if (extent.isEmpty() || !document.fixtures()) return result;
  for (const auto& fixture : document.fixtures()->allFixtures())
    if (fixture && extent.includesFixture(fixture->uuid())) result.push_back(fixture);
  return result;
}

std::vector<EffectPixel> segmentPixelsOfFixture(const std::shared_ptr<Fixture>& fixture,
                                                const Feature& feature, const EffectExtent& extent) {
  std::vector<EffectPixel> pixels;
  auto spec = fixture->spec();
  const FeatureSpec* featureSpec = spec ? spec->featureSpecForFeature(feature) : nullptr;
  if (!featureSpec) return pixels;
  const auto beams = extent.beamsExtentForFixture(fixture->uuid());
  using Kind = EffectExtent::BeamsExtent::Kind;
  for (const auto& group : featureSpec->beamGroups()) {
    const bool covered = beams.kind() == Kind::all ||
                         (beams.kind() == Kind::specific && group.beamIndexesIntersect(beams.indexes()));
    if (covered) pixels.push_back(EffectPixel{fixture, group});
  }
  return pixels;
}

platform::Point effectPixelStageLocation(const EffectPixel& pixel, const EffectStageSnapshot* stage) {
  if (!stage) return {};
  auto found = stage->itemsByFixtureID.find(pixel.fixture->uuid());
  if (found == stage->itemsByFixtureID.end() || found->second.empty()) return {};
  const EffectStageItem& item = found->second.front();
  if (!pixel.beamGroup) return item.center();
  return item.centerOfBeam(pixel.beamGroup->firstBeamIndex());
}

OrderedEffectPixels EffectPixelPositioning::alongDirection(const std::vector<EffectPixel>& pixels,
                                                           const EffectStageSnapshot* stage, double angle,
                                                           bool considerSpacing) {
  const double c = std::cos(angle), s = std::sin(angle);
  std::vector<double> projections;
  projections.reserve(pixels.size());
  for (const auto& pixel : pixels) {
    auto location = effectPixelStageLocation(pixel, stage);
    const double projection = location.x * c - location.y * s;
    // A damaged item rectangle or angle must not unsettle the order: such a
    // pixel stands at 0.
    projections.push_back(std::isfinite(projection) ? projection : 0.0);
  }
  std::vector<double> tenths;
  for (double p : projections) tenths.push_back(roundedTo(p, 10));
  std::set<double> distinct(tenths.begin(), tenths.end());
  OrderedEffectPixels result;
  if (!considerSpacing) {
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      auto rank = static_cast<double>(std::distance(distinct.begin(), distinct.find(tenths[i])));
      result[rank].push_back(pixels[i]);
    }
    return result;
  }
  const double range = distinct.empty() ? 0 : static_cast<double>(distinct.size() - 1);
  std::vector<double> thousandths;
  for (double p : projections) thousandths.push_back(roundedTo(p, 1000));
  if (thousandths.empty()) return result;
  const auto [lo, hi] = std::minmax_element(thousandths.begin(), thousandths.end());
  const double low = *lo, high = *hi;
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    double position = high == low ? 0 : (std::clamp(thousandths[i], low, high) - low) / (high - low) * range;
    result[position].push_back(pixels[i]);
  }
  return result;
}

OrderedEffectPixels EffectPixelPositioning::bySorting(std::vector<EffectPixel> pixels,
                                                      ZQPixelOrderType type) {
  const bool byAddress = pixelOrderCategory(type) == kAddressCategory;
  std::stable_sort(pixels.begin(), pixels.end(),
                   byAddress ? &effectPixelAddressLess : &effectPixelShortNameLess);
  if ((static_cast<std::uint64_t>(type) & 0x400) == 0) std::reverse(pixels.begin(), pixels.end());
  return onePixelPerPosition(pixels);
}

OrderedEffectPixels EffectPixelPositioning::shuffled(std::vector<EffectPixel> pixels,
                                                     const EffectRandomSource& random) {
  for (std::size_t i = 0; i + 1 < pixels.size(); ++i) {
    const std::size_t bound = pixels.size() - i;
    std::swap(pixels[i], pixels[i + std::min(random(bound), bound - 1)]);
  }
  return onePixelPerPosition(pixels);
}

OrderedEffectPixels EffectPixelPositioning::fromPixelRefs(const std::vector<EffectPixel>& pixels,
                                                          const std::optional<OrderedPixelRefs>& refs) {
  std::vector<EffectPixel> remaining = pixels;
  OrderedEffectPixels result;
  if (refs) {
    for (const auto& [position, set] : *refs) {
      auto& group = result[position];
      for (const auto& ref : set) {
        auto found = std::find_if(remaining.begin(), remaining.end(),
                                  [&](const EffectPixel& pixel) { return matchesPixelRef(pixel, ref); });
        if (found == remaining.end()) continue;
        group.push_back(std::move(*found));
        remaining.erase(found);
      }
    }
  }
  // Left-over pixels follow the stored ones, each at a position of its own
  // that no stored position uses.
  double next = static_cast<double>(result.size());
  for (auto& pixel : remaining) {
    while (result.contains(next)) next += 1;
    result[next].push_back(std::move(pixel));
  }
  return result;
}

OrderedEffectPixels EffectPixelPositioning::groupingIntoBlocks(const OrderedEffectPixels& positions,
                                                               std::int64_t blockSize) {
  if (blockSize < 2) return positions;
  OrderedEffectPixels result;
  auto it = positions.begin();
  double block = 0;
  while (it != positions.end()) {
    EffectPixelGroup group;
    for (std::int64_t i = 0; i < blockSize && it != positions.end(); ++i, ++it)
      appendUnique(group, it->second);
    if (group.empty()) break;
    result[block] = std::move(group);
    block += 1;
  }
  return result;
}

OrderedEffectPixels EffectPixelPositioning::repeating(const OrderedEffectPixels& positions,
                                                      std::int64_t repeatInterval) {
  if (repeatInterval <= 0 || static_cast<std::size_t>(repeatInterval) >= positions.size()) return positions;
  std::vector<double> keys;
  for (const auto& entry : positions) keys.push_back(entry.first);
  OrderedEffectPixels result;
  for (std::int64_t i = 0; i < repeatInterval; ++i) result[keys[static_cast<std::size_t>(i)]];
  std::size_t i = 0;
  for (const auto& [key, group] : positions) {
    appendUnique(result[keys[i % static_cast<std::size_t>(repeatInterval)]], group);
    ++i;
  }
  return result;
}

OrderedEffectPixels EffectPixelPositioning::centering(const OrderedEffectPixels& positions, bool outward,
                                                      ZQPixelOrderOptions options) {
  OrderedEffectPixels result;
  if (positions.empty()) return result;
  const bool signedSides = contains(options, ZQPixelOrderOptions::signedDistance);
  if (contains(options, ZQPixelOrderOptions::considerSpacing) ||
      contains(options, ZQPixelOrderOptions::distanceByPosition)) {
    const double lo = positions.begin()->first, hi = positions.rbegin()->first;
    const double mid = (lo + hi) * 0.5;
    for (const auto& [k, group] : positions) {
      double v = outward ? k - mid : (k < mid ? lo : hi) - k;
      if (!signedSides) v = std::abs(v);
      // -0 and 0 are one position.
      appendUnique(result[v == 0 ? 0.0 : v], group);
    }
    return result;
  }
  // Ranks 0 ... n-1. Stored orders may leave gaps: a missing rank is an
  // empty set, and n reaches the highest rank so that no pixel is dropped.
  // Each rank goes straight to its new position, so a far-off stored rank
  // costs nothing. Positions that are not whole numbers from 0 (only damaged
  // or hand-made stored orders hold them) count by their place in the order.
  const bool wholeRanks = std::all_of(positions.begin(), positions.end(), [](const auto& entry) {
    return entry.first >= 0 && entry.first == std::floor(entry.first) && entry.first < 9.0e15;
  });
  const std::int64_t n = wholeRanks ? static_cast<std::int64_t>(positions.rbegin()->first) + 1
                                    : static_cast<std::int64_t>(positions.size());
  const std::int64_t h = n / 2;
  const bool even = n % 2 == 0;
  std::int64_t place = 0;
  for (const auto& [key, group] : positions) {
    const std::int64_t k = wholeRanks ? static_cast<std::int64_t>(key) : place;
    ++place;
    double target = 0;
    if (!outward) {
      target = static_cast<double>(std::min(k, n - 1 - k));
    } else {
      const bool left = even ? k < h : k <= h;
      const std::int64_t step = left ? (even ? h - 1 - k : h - k) : k - h;
      target = static_cast<double>(step);
      if (signedSides && left && step > 0) target = -target;
    }
    appendUnique(result[target], group);
  }
  return result;
}

OrderedEffectPixels orderedEffectPixels(const PixelOrder& order, const EffectExtent& extent,
                                        const Document& document, const Feature& feature,
                                        std::optional<ZQPixelOrderGranularity> granularity,
                                        const EffectRandomSource& random) {
  const auto fixtures = effectExtentFixtures(extent, document);
  if (fixtures.empty()) return {};
  const std::uint64_t category = pixelOrderCategory(order.type());
  std::vector<EffectPixel> pixels;
  if (granularity == ZQPixelOrderGranularity::segment && PixelOrder::allowsBeamGranularity(order.type())) {
    for (const auto& fixture : fixtures) {
      auto segmentPixels = segmentPixelsOfFixture(fixture, feature, extent);
      pixels.insert(pixels.end(), segmentPixels.begin(), segmentPixels.end());
    }
  } else {
    for (const auto& fixture : fixtures) pixels.push_back(EffectPixel{fixture, std::nullopt});
  }
  if (pixels.empty()) return {};

  const auto stage = effectStageSnapshot(document);
  OrderedEffectPixels positions;
  switch (category) {
    case kDirectionCategory:
      positions = EffectPixelPositioning::alongDirection(
          pixels, stage.get(), pixelOrderDirectionAngle(order),
          contains(order.options(), ZQPixelOrderOptions::considerSpacing));
      break;
    case kNameCategory:
    case kAddressCategory:
      positions = EffectPixelPositioning::bySorting(std::move(pixels), order.type());
      break;
    case kRandomCategory:
      positions = order.type() == ZQPixelOrderType::randomFixed
                      ? EffectPixelPositioning::fromPixelRefs(pixels, order.orderedPixelRefs())
                      : EffectPixelPositioning::shuffled(std::move(pixels), random);
      break;
    case kCustomCategory:
      positions = EffectPixelPositioning::fromPixelRefs(pixels, order.orderedPixelRefs());
      break;
    default:
      positions = EffectPixelPositioning::alongDirection(pixels, stage.get(), 0, false);
      break;
  }
  positions = EffectPixelPositioning::groupingIntoBlocks(positions, order.blockSize());
  positions = EffectPixelPositioning::repeating(positions, order.repeatInterval());
  if (contains(order.options(), ZQPixelOrderOptions::fromCenter))
    positions = EffectPixelPositioning::centering(positions, true, order.options());
  else if (contains(order.options(), ZQPixelOrderOptions::toCenter))
    positions = EffectPixelPositioning::centering(positions, false, order.options());
  return positions;
}

OrderedPixelRefs shuffledPixelRefs(std::vector<EffectPixelRef> refs, const EffectRandomSource& random) {
  for (std::size_t i = 0; i + 1 < refs.size(); ++i) {
    const std::size_t bound = refs.size() - i;
    std::swap(refs[i], refs[i + std::min(random(bound), bound - 1)]);
  }
  OrderedPixelRefs result;
  for (std::size_t k = 0; k < refs.size(); ++k) result[static_cast<double>(k)] = {refs[k]};
  return result;
}

std::vector<EffectPixelRef> makeOrderedPixelRefs(const std::vector<EffectPixel>& pixels) {
  std::vector<EffectPixelRef> refs;
  refs.reserve(pixels.size());
  for (const auto& pixel : pixels)
    refs.emplace_back(pixel.fixture->uuid(), pixel.beamGroup
                                                 ? std::optional<std::uint16_t>(pixel.beamGroup->index())
                                                 : std::nullopt);
  return refs;
}

bool fixtureSupportsEffectClass(const Fixture& fixture, const Feature& feature, EffectClass effectClass) {
  auto spec = fixture.spec();
  if (!spec) return false;
  const FeatureSpec* featureSpec = spec->featureSpecForFeature(feature);
  if (!featureSpec) return false;
  switch (effectClass) {
    case EffectClass::pattern:
      return feature == Feature::intensity || feature == Feature::color;
    case EffectClass::movement:
      return feature == Feature::panTilt;
    case EffectClass::curve:
    case EffectClass::fanning:
      break;
  }
  if (feature.isCustom()) {
    const auto* custom = dynamic_cast<const CustomSpec*>(featureSpec);
    return custom && custom->optionSpecs().size() == 1 && custom->optionSpecs().front() &&
           custom->optionSpecs().front()->isContinuous();
  }
  if (feature == Feature::color) {
    const ColorSpec* color = spec->color();
    return color && (color->supportsRGB() || color->supportsCMY() || color->supportsAdditionalColors());
  }
  return feature == Feature::intensity || feature == Feature::panTilt || feature == Feature::focus ||
         feature == Feature::zoom || feature == Feature::iris || feature == Feature::frost ||
         feature == Feature::fog;
}

bool pixelOrderAllowsSegmentGranularity(const Feature& feature,
                                        const std::vector<std::shared_ptr<Fixture>>& fixtures,
                                        ZQPixelOrderType type, EffectClass effectClass) {
  if (!standardFeatureSupportsSegmentGranularity(feature)) return false;
  const bool anySupports = std::any_of(fixtures.begin(), fixtures.end(), [&](const auto& fixture) {
    auto spec = fixture->spec();
    const FeatureSpec* featureSpec = spec ? spec->featureSpecForFeature(feature) : nullptr;
    return featureSpec && featureSpec->supportsSegmentGranularity();
  });
  if (!anySupports || !PixelOrder::allowsBeamGranularity(type)) return false;
  if (effectClass != EffectClass::fanning) return true;
  return std::any_of(fixtures.begin(), fixtures.end(), [](const auto& fixture) {
    const ZQFixtureType fixtureType = fixture->fixtureType();
    const std::int64_t shape = stageItemShape(fixtureType);
    return shape == 2 || shape == 3 || fixtureType == ZQFixtureType::PARArray ||
           fixtureType == ZQFixtureType::movingHeadArray;
  });
}

ZQPixelOrderGranularity suggestedPixelOrderGranularity(const Feature& feature, const EffectExtent& extent,
                                                       const Document& document, EffectClass effectClass) {
  const auto fixtures = effectExtentFixtures(extent, document);
  if (!pixelOrderAllowsSegmentGranularity(feature, fixtures, ZQPixelOrderType::leftToRight, effectClass))
    return ZQPixelOrderGranularity::fixture;
  for (const auto& fixture : fixtures) {
    auto spec = fixture->spec();
    const FeatureSpec* featureSpec = spec ? spec->featureSpecForFeature(feature) : nullptr;
    if (featureSpec && !featureSpec->supportsSegmentGranularity()) return ZQPixelOrderGranularity::fixture;
  }
  return ZQPixelOrderGranularity::segment;
}

std::shared_ptr<const PixelOrder> suggestedPixelOrder(const EffectExtent& extent, const Document& document,
                                                      ZQPixelOrderGranularity granularity,
                                                      const Feature& feature, bool fromCenter, bool toCenter,
                                                      EffectClass effectClass) {
  ZQPixelOrderOptions options = ZQPixelOrderOptions::none;
  if (fromCenter || toCenter) {
    options = fromCenter ? ZQPixelOrderOptions::fromCenter : ZQPixelOrderOptions::toCenter;
    if (feature == Feature::panTilt) {
      options = options | ZQPixelOrderOptions::signedDistance;
      if (effectClass == EffectClass::movement || effectClass == EffectClass::curve)
        options = options | ZQPixelOrderOptions::distanceByPosition;
    }
  }
  auto make = [&](ZQPixelOrderType type) { return PixelOrder::make(type, 1, 0, options, std::nullopt, 0); };
  const auto stage = effectStageSnapshot(document);
  if (stage) {
    for (const auto& fixture : effectExtentFixtures(extent, document)) {
      auto found = stage->itemsByFixtureID.find(fixture->uuid());
      if (found == stage->itemsByFixtureID.end()) continue;
      for (const auto& item : found->second) {
        if (item.shape != kSplineShape || !item.splineKnotCount) continue;
        if (*item.splineKnotCount != 2 || item.splineIsClosed)
          return make(ZQPixelOrderType::byShortNameAscending);
      }
    }
  }
  bool coversAnyBeam = false;
  for (const auto& fixture : effectExtentFixtures(extent, document)) {
    const auto beams = extent.beamsExtentForFixture(fixture->uuid());
    const std::int64_t count = fixture->beamsConfiguration().numberOfBeams();
    if (beams.kind() == EffectExtent::BeamsExtent::Kind::all) coversAnyBeam = true;
    if (beams.kind() == EffectExtent::BeamsExtent::Kind::specific && count > 0 &&
        beams.indexes().intersects(
            platform::IndexSet(platform::IndexRange{0, static_cast<std::uint64_t>(count)})))
      coversAnyBeam = true;
  }
  if (!coversAnyBeam) return make(ZQPixelOrderType::byShortNameAscending);
  auto horizontal = make(ZQPixelOrderType::leftToRight);
  auto vertical = make(ZQPixelOrderType::topToBottom);
  const auto across = orderedEffectPixels(*horizontal, extent, document, feature, granularity);
  const auto down = orderedEffectPixels(*vertical, extent, document, feature, granularity);
  return down.size() > across.size() ? vertical : horizontal;
}

}  // namespace tarnovel
