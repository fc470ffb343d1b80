#include "BeamLayouts/BeamsConfiguration.h"

#include "BeamLayouts/BeamLayoutCalculators.h"
#include "BeamLayouts/BeamLayoutCoding.h"
#include "BeamLayouts/BeamLayoutFactory.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"

#include <algorithm>
#include <cmath>

namespace tarnovel {

namespace {

using Type = ZQFixtureType;
using Region = BeamsConfiguration::AdditionalBeamsRegion;

Region initialRegion(std::int64_t numberOfBeams) {
  return {platform::localizedString(kAdditionalBeamsInitialRegionNameKey), numberOfBeams};
}

std::int64_t regionBeams(const Region& region) {
  return std::max<std::int64_t>(region.numberOfBeams, 0);
}

// The fixture types whose unsupported layouts are replaced by their default.
bool replacesUnsupportedLayoutByDefault(Type type) {
  switch (type) {
    case Type::unknown:
    case Type::PAR:
    case Type::movingHead:
    case Type::scanner:
    case Type::roller:
    case Type::laser:
    case Type::blinder:
    case Type::strobe:
    case Type::panel:
    case Type::LEDStrip:
    case Type::LEDMatrix:
    case Type::LEDBar:
    case Type::PARArray:
    case Type::movingHeadArray:
    case Type::fogMachine:
      return true;
    default:
      return false;
  }
}

// The grid of the legacy points; points that cannot be cells are left out
// (they come from old files and may be anything).
GridBeamLayout gridFromPoints(const std::vector<platform::Point>& points) {
  std::vector<GridBeamLayout::Location> locations;
  std::size_t unusable = 0;
  for (const platform::Point& point : points) {
    if (auto location = GridBeamLayout::Location::fromPoint(point))
      locations.push_back(*location);
    else
      ++unusable;
  }
  if (unusable > 0)
    platform::Logger::main().error("*** ERROR: Left out {} legacy beam positions that are not grid cells.",
                                   unusable);
  return GridBeamLayout(std::move(locations), ZQBeamShape::round);
}

}  // namespace

// ---- Regions

std::string Region::description() const {
  return fmt::format("{} ({})", name, numberOfBeams);
}

void Region::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "name", name, "numberOfBeams", numberOfBeams);
}

Region Region::decode(platform::Decoder& decoder) {
  auto container = decoder.container();
  Region region;
  region.name = container.decode<std::string>("name");
  region.numberOfBeams = detail::decodeCount(container, "numberOfBeams", 0, kMaxNumberOfBeams);
  return region;
}

// ---- Counting

std::int64_t BeamsConfiguration::numberOfBeams() const {
  std::int64_t total = numberOfMainBeams();
  for (const Region& region : additionalBeamsRegions)
    total = detail::saturatingAdd(total, regionBeams(region));
  return total;
}

BeamIndex BeamsConfiguration::numberOfBeamsAsUInt16() const {
  return tarnovel::numberOfBeamsAsUInt16(numberOfBeams());
}

std::int64_t BeamsConfiguration::numberOfMainBeams() const {
  return tarnovel::numberOfBeams(beamLayout);
}

BeamIndex BeamsConfiguration::numberOfMainBeamsAsUInt16() const {
  return tarnovel::numberOfBeamsAsUInt16(numberOfMainBeams());
}

std::vector<BeamLayoutRegion> BeamsConfiguration::beamLayoutRegions() const {
  std::vector<BeamLayoutRegion> result = regions(beamLayout);
  std::int64_t start = numberOfMainBeams();
  for (const Region& region : additionalBeamsRegions) {
    std::int64_t end = detail::saturatingAdd(start, regionBeams(region));
    result.push_back({region.name, BeamIndexSet::initWithRange(beamIndexRangeClamped(start, end)), true});
    start = end;
  }
  return result;
}

BeamIndexSet BeamsConfiguration::beamIndexesOfRegion(std::size_t index) const {
  std::vector<BeamLayoutRegion> layoutRegions = regions(beamLayout);
  if (index < layoutRegions.size()) return layoutRegions[index].beamIndexes;
  std::size_t additional = index - layoutRegions.size();
  if (!platform::softAssert(additional < additionalBeamsRegions.size(),
                            "The region index is past the last region"))
    return {};
  std::int64_t start = numberOfMainBeams();
  for (std::size_t i = 0; i < additional; ++i)
    start = detail::saturatingAdd(start, regionBeams(additionalBeamsRegions[i]));
  return BeamIndexSet::initWithRange(beamIndexRangeClamped(
      start, detail::saturatingAdd(start, regionBeams(additionalBeamsRegions[additional]))));
}

std::optional<ClosedBeamIndexRange> BeamsConfiguration::beamRangeOfAdditionalRegion(std::size_t index) const {
  if (!platform::softAssert(index < additionalBeamsRegions.size(),
                            "The additional region index is past the last region"))
    return std::nullopt;
  std::int64_t count = regionBeams(additionalBeamsRegions[index]);
  if (!platform::softAssert(count >= 1, "An additional beams region needs at least one beam"))
    return std::nullopt;
  std::int64_t start = numberOfMainBeams();
  for (std::size_t i = 0; i < index; ++i)
    start = detail::saturatingAdd(start, regionBeams(additionalBeamsRegions[i]));
  std::int64_t last = detail::saturatingAdd(start, count - 1);
  if (!platform::softAssert(last <= kMaxNumberOfBeams - 1,
                            "An additional beams region reaches past beam 65534"))
    return std::nullopt;
  return ClosedBeamIndexRange{static_cast<BeamIndex>(start), static_cast<BeamIndex>(last)};
}

// ---- Making and repairing

BeamsConfiguration BeamsConfiguration::initialBeamsConfiguration(ZQFixtureType fixtureType,
                                                                 std::int64_t numberOfBeams) {
  BeamsConfiguration configuration(BeamLayoutFactory::defaultBeamLayout(fixtureType, numberOfBeams));
  if (configuration.numberOfMainBeams() == 0) configuration.additionalBeamsRegions = {initialRegion(1)};
  return configuration;
}

BeamsConfiguration BeamsConfiguration::beamsConfigurationFromPoints(
    const std::vector<platform::Point>& points, ZQFixtureType fixtureType) {
  const auto n = std::int64_t(points.size());
  const std::int64_t a = std::max<std::int64_t>(n, 1);
  const bool isArrayType = fixtureType == Type::PARArray || fixtureType == Type::movingHeadArray;
  if (!isArrayType && n <= 1) return BeamsConfiguration(SingleBeamLayout(ZQBeamShape::round));

  switch (static_cast<std::int64_t>(fixtureType)) {
    case 7:   // blinder
    case 8:   // strobe
    case 9:   // panel
    case 12:  // LED matrix
      return BeamsConfiguration(gridFromPoints(points));
    case 10: {  // the retired type that became LED strips and matrices
      GridBeamLayout grid = gridFromPoints(points);
      GridBeamLayoutCalculator box(grid);
      if (box.isSingleColumn() || box.isSingleRow())
        return BeamsConfiguration(StripBeamLayout(a, ZQBeamShape::round));
      return BeamsConfiguration(std::move(grid));
    }
    case 11:  // LED strip
    case 15:  // LED bar
      return BeamsConfiguration(StripBeamLayout(a, ZQBeamShape::round));
    case 41:
    case 42:
      return BeamsConfiguration(ArrayBeamLayout(a));
    case 70: {
      BeamsConfiguration configuration(UndefinedBeamLayout(std::min<std::int64_t>(a, 1)));
      configuration.migrateUndefinedBeamLayout(fixtureType);
      return configuration;
    }
    default: {
      BeamsConfiguration configuration(UndefinedBeamLayout(std::min<std::int64_t>(a, 256)));
      configuration.migrateUndefinedBeamLayout(fixtureType);
      return configuration;
    }
  }
}

void BeamsConfiguration::migrateUndefinedBeamLayout(ZQFixtureType fixtureType) {
  if ((fixtureType == Type::unknown || fixtureType == Type::laser || fixtureType == Type::fogMachine) &&
      (std::holds_alternative<SingleBeamLayout>(beamLayout) ||
       std::holds_alternative<UndefinedBeamLayout>(beamLayout))) {
    std::int64_t total = numberOfBeams();
    beamLayout = NoBeamLayout();
    additionalBeamsRegions = {initialRegion(total)};
  }
  const auto* undefined = std::get_if<UndefinedBeamLayout>(&beamLayout);
  if (!undefined) return;
  switch (fixtureType) {
    case Type::PAR:
    case Type::movingHead:
    case Type::scanner:
    case Type::roller:
    case Type::blinder:
    case Type::strobe:
    case Type::panel: {
      std::int64_t total = numberOfBeams();
      beamLayout = SingleBeamLayout(ZQBeamShape::round);
      if (total >= 2) additionalBeamsRegions = {initialRegion(total - 1)};
      break;
    }
    case Type::PARArray:
    case Type::movingHeadArray:
      platform::Logger::main().debug("Migration: UndefinedBeamLayout to ArrayBeamLayout.");
      beamLayout = ArrayBeamLayout(std::max<std::int64_t>(undefined->numberOfBeams(), 1));
      break;
    default:
      platform::Logger::main().debug("ERROR: Encountered UndefinedBeamLayout for unexpected fixture type {}!",
                                     static_cast<std::int64_t>(fixtureType));
      break;
  }
}

void BeamsConfiguration::fixBeamLayout(ZQFixtureType fixtureType) {
  const BeamLayoutKind kind = kindOf(beamLayout);
  if (!BeamLayoutFactory::supportsBeamLayoutType(kind, fixtureType)) {
    if (fixtureType == Type::lightBulb)
      beamLayout = SingleBeamLayout(beamShape(beamLayout));
    else if (replacesUnsupportedLayoutByDefault(fixtureType))
      beamLayout =
          BeamLayoutFactory::defaultBeamLayout(fixtureType, numberOfMainBeams(), beamShape(beamLayout));
    // Other codes (the retired type 10, damaged or foreign profiles) keep
    // their layout: nothing is lost, and the type is fixed elsewhere.
  } else if (const auto* strip = std::get_if<StripBeamLayout>(&beamLayout)) {
    std::int64_t maxLength = StripBeamLayout::maxLength(fixtureType);
    if (strip->length() > maxLength || strip->beamShape() != ZQBeamShape::round)
      beamLayout = StripBeamLayout(std::max<std::int64_t>(maxLength, 1), ZQBeamShape::round);
  } else if (auto* grid = std::get_if<GridBeamLayout>(&beamLayout)) {
    GridBeamLayoutCalculator box(*grid);
    const std::int64_t width = box.maxX() - box.minX();
    const std::int64_t height = box.maxY() - box.minY();
    const ZQBeamShape target =
        BeamLayoutFactory::supportsBeamShape(ZQBeamShape::flat, BeamLayoutKind::grid, fixtureType)
            ? grid->beamShape()
            : ZQBeamShape::round;
    const auto limit = BeamLayoutFactory::gridSizeLimit(fixtureType);
    if (width <= limit.columns && height <= limit.rows) {
      grid->setBeamShape(target);
    } else {
      std::int64_t count = std::min(limit.columns * limit.rows, grid->numberOfBeams());
      std::vector<GridBeamLayout::Location> locations;
      for (std::int64_t i = 0; i < count && limit.columns > 0; ++i)
        locations.push_back({i % limit.columns, i / limit.columns});
      beamLayout = GridBeamLayout(std::move(locations), target);
    }
  }
  if (numberOfBeams() == 0) additionalBeamsRegions = {initialRegion(1)};
}

}  // namespace tarnovel

std::size_t std::hash<tarnovel::BeamsConfiguration::AdditionalBeamsRegion>::operator()(
    const tarnovel::BeamsConfiguration::AdditionalBeamsRegion& region) const noexcept {
  return tarnovel::detail::combineHash(std::hash<std::string>{}(region.name),
                                       std::hash<std::int64_t>{}(region.numberOfBeams));
}

std::size_t std::hash<tarnovel::BeamsConfiguration>::operator()(
    const tarnovel::BeamsConfiguration& configuration) const noexcept {
  std::size_t seed = tarnovel::hashBeamLayout(configuration.beamLayout);
  seed = tarnovel::detail::combineHash(seed, configuration.additionalBeamsRegions.size());
  for (const auto& region : configuration.additionalBeamsRegions)
    seed = tarnovel::detail::combineHash(
        seed, std::hash<tarnovel::BeamsConfiguration::AdditionalBeamsRegion>{}(region));
  return seed;
}
