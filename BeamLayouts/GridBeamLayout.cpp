#include "BeamLayouts/GridBeamLayout.h"

#include "BeamLayouts/BeamLayoutCoding.h"
#include "platform/log/Assert.h"

#include <algorithm>

namespace tarnovel {

namespace {

std::vector<GridBeamLayout::Location> normalizedLocations(std::vector<GridBeamLayout::Location> locations) {
  std::sort(locations.begin(), locations.end());
  locations.erase(std::unique(locations.begin(), locations.end()), locations.end());
  if (locations.empty()) locations.push_back({0, 0});
  return locations;
}

}  // namespace

// ---- Location

std::string GridBeamLayout::Location::description() const {
  return fmt::format("({}, {})", x, y);
}

std::optional<GridBeamLayout::Location> GridBeamLayout::Location::fromPoint(platform::Point point) {
  auto x = roundedInteger(point.x, -kMaxGridCoordinate, kMaxGridCoordinate);
  auto y = roundedInteger(point.y, -kMaxGridCoordinate, kMaxGridCoordinate);
  if (!x || !y) return std::nullopt;
  return Location{*x, *y};
}

void GridBeamLayout::Location::encode(platform::Encoder& encoder) const {
  auto container = encoder.unkeyedContainer();
  container.encode(x);
  container.encode(y);
}

GridBeamLayout::Location GridBeamLayout::Location::decode(platform::Decoder& decoder) {
  auto container = decoder.unkeyedContainer();
  Location location;
  location.x = container.decode<std::int64_t>();
  location.y = container.decode<std::int64_t>();
  return location;
}

// ---- Layout

GridBeamLayout::GridBeamLayout(std::vector<Location> locations, ZQBeamShape beamShape)
    : locations_(normalizedLocations(std::move(locations))), beamShape_(beamShape) {}

void GridBeamLayout::setLocations(std::vector<Location> locations) {
  locations_ = normalizedLocations(std::move(locations));
}

std::vector<BeamLayoutRegion> GridBeamLayout::regions() const {
  if (locations_.empty()) return {};
  auto [minXIt, maxXIt] = std::minmax_element(locations_.begin(), locations_.end(),
                                              [](const Location& a, const Location& b) { return a.x < b.x; });
  auto [minYIt, maxYIt] = std::minmax_element(locations_.begin(), locations_.end(),
                                              [](const Location& a, const Location& b) { return a.y < b.y; });
  // Wide arithmetic: locations made in code are not bounded like stored ones.
  __int128 wideColumns = __int128(maxXIt->x) - minXIt->x + 1;
  __int128 wideRows = __int128(maxYIt->y) - minYIt->y + 1;
  if (wideColumns < 2 || wideRows < 2 || wideColumns * wideRows != numberOfBeams()) return {};
  auto columns = static_cast<std::int64_t>(wideColumns);
  auto rows = static_cast<std::int64_t>(wideRows);

  std::vector<BeamLayoutRegion> result;
  for (std::int64_t row = 0; row < rows; ++row)
    result.push_back({detail::localizedNumberedName("BeamLayoutRegion-RowNumber", row + 1),
                      BeamIndexSet::initWithRange(beamIndexRangeClamped(row * columns, (row + 1) * columns)),
                      false});
  for (std::int64_t column = 0; column < columns; ++column) {
    BeamIndexSet beams;
    for (std::int64_t row = 0; row < rows; ++row)
      beams.insert(static_cast<BeamIndex>(column + row * columns));
    result.push_back({detail::localizedNumberedName("BeamLayoutRegion-ColumnNumber", column + 1),
                      std::move(beams), false});
  }
  return result;
}

BeamIndexSet GridBeamLayout::beamIndexesBetween(BeamIndex anchor, BeamIndex current, std::optional<BeamIndex>,
                                                bool) const {
  if (!checkBeamIndex(anchor, numberOfBeams()) || !checkBeamIndex(current, numberOfBeams())) return {};
  const Location& a = locations_[anchor];
  const Location& b = locations_[current];
  std::int64_t minX = std::min(a.x, b.x), maxX = std::max(a.x, b.x);
  std::int64_t minY = std::min(a.y, b.y), maxY = std::max(a.y, b.y);
  BeamIndexSet result;
  for (std::size_t index = 0; index < locations_.size(); ++index) {
    const Location& location = locations_[index];
    if (location.x >= minX && location.x <= maxX && location.y >= minY && location.y <= maxY)
      result.insert(static_cast<BeamIndex>(index));
  }
  return result;
}

std::vector<GridBeamLayout::Location> GridBeamLayout::fullGridLocations(std::int64_t columns,
                                                                        std::int64_t rows) {
  if (!platform::softAssert(columns > 0 && rows > 0, "A full grid needs at least one column and one row"))
    return {};
  if (!platform::softAssert(
          columns <= kMaxNumberOfBeams && rows <= kMaxNumberOfBeams && columns * rows <= kMaxNumberOfBeams,
          "A full grid has at most 65535 beams"))
    return {};
  std::vector<Location> locations;
  locations.reserve(std::size_t(columns * rows));
  for (std::int64_t y = 0; y < rows; ++y)
    for (std::int64_t x = 0; x < columns; ++x) locations.push_back({x, y});
  return locations;
}

void GridBeamLayout::encode(platform::Encoder& encoder) const {
  platform::encodeFields(encoder, "locations", locations_, "beamShape", beamShape_);
}

GridBeamLayout GridBeamLayout::decode(platform::Decoder& decoder) {
  auto container = decoder.container();
  auto locations = container.decode<std::vector<Location>>("locations");
  if (locations.empty() || std::int64_t(locations.size()) > kMaxNumberOfBeams)
    container.fail(
        platform::CodingErrorKind::dataCorrupted,
        fmt::format("A grid needs 1 ... {} locations, not {}.", kMaxNumberOfBeams, locations.size()));
  for (const Location& location : locations)
    if (location.x < -kMaxGridCoordinate || location.x > kMaxGridCoordinate ||
        location.y < -kMaxGridCoordinate || location.y > kMaxGridCoordinate)
      container.fail(
          platform::CodingErrorKind::dataCorrupted,
          fmt::format("Grid location {} lies beyond {}.", location.description(), kMaxGridCoordinate));
  return GridBeamLayout(Stored{}, std::move(locations), detail::decodeBeamShape(container));
}

}  // namespace tarnovel

std::size_t std::hash<tarnovel::GridBeamLayout::Location>::operator()(
    const tarnovel::GridBeamLayout::Location& location) const noexcept {
  return tarnovel::detail::combineHash(std::hash<std::int64_t>{}(location.x),
                                       std::hash<std::int64_t>{}(location.y));
}

std::size_t std::hash<tarnovel::GridBeamLayout>::operator()(
    const tarnovel::GridBeamLayout& layout) const noexcept {
  std::size_t seed = layout.locations().size();
  for (const auto& location : layout.locations())
    seed = tarnovel::detail::combineHash(seed, std::hash<tarnovel::GridBeamLayout::Location>{}(location));
  return tarnovel::detail::combineHash(
      seed, std::hash<std::int64_t>{}(static_cast<std::int64_t>(layout.beamShape())));
}
