#include "BeamLayouts/BeamLayoutFactory.h"

#include "platform/log/Assert.h"

#include <algorithm>

namespace tarnovel::BeamLayoutFactory {

namespace {

using Kind = BeamLayoutKind;
using Type = ZQFixtureType;

bool isArrayType(Type type) {
  return type == Type::PARArray || type == Type::movingHeadArray;
}

// k beams filled row by row into c columns.
GridBeamLayout filledGrid(std::int64_t count, std::int64_t columns, ZQBeamShape shape) {
  std::vector<GridBeamLayout::Location> locations;
  if (columns > 0)
    for (std::int64_t i = 0; i < count; ++i) locations.push_back({i % columns, i / columns});
  return GridBeamLayout(std::move(locations), shape);
}

struct BoundingBox {
  std::int64_t width = 0;
  std::int64_t height = 0;
};

BoundingBox boundingBox(const GridBeamLayout& grid) {
  const auto& locations = grid.locations();
  if (locations.empty()) return {};
  auto [minX, maxX] = std::minmax_element(locations.begin(), locations.end(),
                                          [](const auto& a, const auto& b) { return a.x < b.x; });
  auto [minY, maxY] = std::minmax_element(locations.begin(), locations.end(),
                                          [](const auto& a, const auto& b) { return a.y < b.y; });
  return {maxX->x - minX->x + 1, maxY->y - minY->y + 1};
}

template <class RingKind>
RingKind withRingCounts(const SegmentsByRing& counts, ZQBeamShape shape) {
  RingKind layout(shape);
  for (std::int64_t ring = 0; ring < 4; ++ring) layout.setNumberOfSegments(counts[std::size_t(ring)], ring);
  return layout;
}

}  // namespace

ZQBeamShape defaultBeamShape(ZQFixtureType fixtureType) {
  return fixtureType == Type::strobe || fixtureType == Type::panel ? ZQBeamShape::flat : ZQBeamShape::round;
}

AnyBeamLayout defaultBeamLayout(ZQFixtureType fixtureType, std::int64_t numberOfBeams,
                                std::optional<ZQBeamShape> beamShape) {
  const ZQBeamShape shape = beamShape.value_or(defaultBeamShape(fixtureType));
  const std::int64_t n = numberOfBeams;
  auto singleOr = [&](auto makeMany) -> AnyBeamLayout {
    if (n <= 1) return SingleBeamLayout(shape);
    return makeMany();
  };
  switch (fixtureType) {
    case Type::PAR:
    case Type::movingHead:
    case Type::scanner:
    case Type::roller:
      return singleOr([&] { return filledGrid(std::min<std::int64_t>(n, 16), 4, shape); });
    case Type::lightBulb:
      return SingleBeamLayout(shape);
    case Type::blinder:
      return singleOr([&] { return filledGrid(std::min<std::int64_t>(n, 36), 6, shape); });
    case Type::strobe:
    case Type::panel:
      return singleOr([&] { return filledGrid(std::min<std::int64_t>(n, 160), 16, shape); });
    case Type::LEDStrip:
      return singleOr([&] { return StripBeamLayout(std::min<std::int64_t>(n, 256), shape); });
    case Type::LEDMatrix:
      return singleOr([&] { return filledGrid(std::min<std::int64_t>(n, 256), 16, shape); });
    case Type::LEDBar:
      return singleOr([&] { return StripBeamLayout(std::min<std::int64_t>(n, 64), shape); });
    case Type::PARArray:
    case Type::movingHeadArray:
      return ArrayBeamLayout(n <= 1 ? 2 : std::min<std::int64_t>(n, 8));
    default:
      // Unknown, laser, fog machine, and codes the profile model does not make.
      return NoBeamLayout();
  }
}

std::vector<BeamLayoutKind> supportedBeamLayoutTypes(ZQFixtureType fixtureType) {
  switch (fixtureType) {
    case Type::unknown:
    case Type::laser:
    case Type::fogMachine:
      return {Kind::none};
    case Type::PAR:
    case Type::movingHead:
    case Type::scanner:
    case Type::roller:
      return {Kind::single, Kind::grid, Kind::rings, Kind::hexagons, Kind::corona};
    case Type::lightBulb:
      return {Kind::single};
    case Type::blinder:
    case Type::strobe:
    case Type::panel:
      return {Kind::single, Kind::grid, Kind::rows};
    case Type::LEDStrip:
      return {Kind::single, Kind::strip};
    case Type::LEDMatrix:
      return {Kind::single, Kind::grid};
    case Type::LEDBar:
      return {Kind::single, Kind::strip, Kind::rows};
    case Type::PARArray:
    case Type::movingHeadArray:
      return {Kind::array};
  }
  return {};
}

bool supportsBeamLayoutType(BeamLayoutKind kind, ZQFixtureType fixtureType) {
  auto kinds = supportedBeamLayoutTypes(fixtureType);
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

std::vector<ZQBeamShape> supportedBeamShapes(BeamLayoutKind kind, ZQFixtureType fixtureType) {
  if (!supportsBeamLayoutType(kind, fixtureType)) return {};
  const std::vector<ZQBeamShape> both{ZQBeamShape::round, ZQBeamShape::flat};
  switch (stageItemShape(fixtureType)) {
    case 2:  // square icons
      if (kind == Kind::single || kind == Kind::strip || kind == Kind::grid) return both;
      if (kind == Kind::rows) return {ZQBeamShape::flat};
      return {ZQBeamShape::round};
    case 1:  // round icons
      if (kind == Kind::rings || kind == Kind::hexagons || kind == Kind::corona) return both;
      return {ZQBeamShape::round};
    default:
      return {ZQBeamShape::round};
  }
}

bool supportsBeamShape(ZQBeamShape shape, BeamLayoutKind kind, ZQFixtureType fixtureType) {
  auto shapes = supportedBeamShapes(kind, fixtureType);
  return std::find(shapes.begin(), shapes.end(), shape) != shapes.end();
}

GridSizeLimit gridSizeLimit(ZQFixtureType fixtureType) {
  switch (fixtureType) {
    case Type::PAR:
    case Type::movingHead:
    case Type::scanner:
    case Type::roller:
      return {4, 4};
    case Type::blinder:
      return {6, 6};
    case Type::strobe:
    case Type::panel:
      return {16, 10};
    case Type::LEDMatrix:
      return {16, 16};
    default:
      return {0, 0};
  }
}

AnyBeamLayout convertBeamLayout(const AnyBeamLayout& layout, BeamLayoutKind targetKind,
                                ZQFixtureType fixtureType) {
  if (kindOf(layout) == targetKind) return layout;

  ZQBeamShape shape = beamShape(layout);
  if (!supportsBeamShape(shape, targetKind, fixtureType)) {
    auto shapes = supportedBeamShapes(targetKind, fixtureType);
    if (!shapes.empty()) shape = shapes.front();
  }
  const std::int64_t n = numberOfBeams(layout);

  switch (targetKind) {
    case Kind::single:
      return SingleBeamLayout(shape);

    case Kind::strip: {
      std::int64_t maxLength = StripBeamLayout::maxLength(fixtureType);
      if (!platform::softAssert(maxLength > 0, "The fixture type allows no strip")) return layout;
      return StripBeamLayout(std::min(maxLength, std::max<std::int64_t>(n, 2)), shape);
    }

    case Kind::grid: {
      std::vector<GridBeamLayout::Location> locations{{0, 0}, {1, 0}};
      if (const auto* rows = std::get_if<RowsBeamLayout>(&layout)) {
        GridSizeLimit limit = gridSizeLimit(fixtureType);
        std::int64_t widest = 0;
        for (const auto& row : rows->rows()) widest = std::max(widest, row.numberOfSegments);
        std::int64_t columns = std::min(widest, limit.columns);
        std::int64_t rowCount = std::min(std::int64_t(rows->rows().size()), limit.rows);
        // Rows without segments (or a type without grids) have no full
        // rectangle; such a layout gets the two-beam grid of other kinds.
        if (columns > 0 && rowCount > 0) locations = GridBeamLayout::fullGridLocations(columns, rowCount);
      }
      return GridBeamLayout(std::move(locations), shape);
    }

    case Kind::rings:
      if (const auto* hexagons = std::get_if<HexagonsBeamLayout>(&layout))
        return withRingCounts<RingsBeamLayout>(hexagons->segmentsByRing(), shape);
      return withRingCounts<RingsBeamLayout>({1, 6, 0, 0}, shape);

    case Kind::hexagons:
      if (const auto* rings = std::get_if<RingsBeamLayout>(&layout))
        return withRingCounts<HexagonsBeamLayout>(rings->segmentsByRing(), shape);
      return withRingCounts<HexagonsBeamLayout>({6, 12, 18, 0}, shape);

    case Kind::corona:
      return CoronaBeamLayout(12, shape);

    case Kind::rows: {
      std::vector<RowsBeamLayout::Row> rows;
      const std::int64_t maxRows = RowsBeamLayout::maxNumberOfRows(fixtureType);
      if (const auto* grid = std::get_if<GridBeamLayout>(&layout)) {
        BoundingBox box = boundingBox(*grid);
        std::int64_t segments = std::min(box.width, RowsBeamLayout::maxNumberOfSegmentsPerRow(fixtureType));
        for (std::int64_t row = 0; row < std::min(box.height, maxRows); ++row) rows.push_back({2, segments});
      } else if (std::holds_alternative<StripBeamLayout>(layout) ||
                 std::holds_alternative<UndefinedBeamLayout>(layout)) {
        if (!platform::softAssert(maxRows > 0, "The fixture type allows no rows")) return layout;
        constexpr std::int64_t kSegmentsPerRow = 24;
        std::int64_t fullRows = std::max<std::int64_t>(n, 0) / kSegmentsPerRow;
        for (std::int64_t row = 0; row < std::min(fullRows, maxRows); ++row)
          rows.push_back({2, kSegmentsPerRow});
        if (fullRows < maxRows && n % kSegmentsPerRow > 0) rows.push_back({2, n % kSegmentsPerRow});
      } else if (fixtureType == Type::LEDBar) {
        rows = {{2, 16}, {1, 16}, {2, 16}};
      } else {
        rows = {{2, 4}, {1, 1}, {2, 4}};
      }
      return RowsBeamLayout(std::move(rows), shape);
    }

    case Kind::array:
      return ArrayBeamLayout(
          isArrayType(fixtureType) ? std::min<std::int64_t>(std::max<std::int64_t>(n, 2), 8) : 1);

    case Kind::undefined:
      return UndefinedBeamLayout(
          std::min(UndefinedBeamLayout::maxNumberOfBeams(fixtureType), std::max<std::int64_t>(n, 2)));

    case Kind::none:
      break;
  }
  platform::softAssert(false, "Unknown beam layout type.");
  return layout;
}

std::expected<AnyBeamLayout, TarnovelError> beamLayoutWithBeamShape(const AnyBeamLayout& layout,
                                                                    ZQBeamShape shape) {
  if (beamShape(layout) == shape) return layout;
  return std::visit(
      [&](const auto& kind) -> std::expected<AnyBeamLayout, TarnovelError> {
        using K = std::remove_cvref_t<decltype(kind)>;
        if constexpr (requires(K copy) { copy.setBeamShape(shape); }) {
          K copy = kind;
          copy.setBeamShape(shape);
          return AnyBeamLayout(std::move(copy));
        } else {
          return std::unexpected(
              TarnovelError::internalInconsistency("Beam layout does not support beam shapes."));
        }
      },
      layout);
}

}  // namespace tarnovel::BeamLayoutFactory
