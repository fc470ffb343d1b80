#pragma once

#include "BeamLayouts/BeamLayout.h"

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class GridBeamLayoutCalculator;

// Beams on cells of a grid, not necessarily filling it (a matrix with gaps,
// a cross of beams). Beam i is the i-th location in row-major order.
class GridBeamLayout {
 public:
  using Calculator = GridBeamLayoutCalculator;
  static constexpr BeamLayoutKind kind = BeamLayoutKind::grid;
  static constexpr std::string_view typeName = "GridBeamLayout";
  static constexpr bool isCoronaLayout = false;

  // The cell of one beam: column x, row y.
  struct Location {
    std::int64_t x = 0;
    std::int64_t y = 0;

    // "(x, y)"
    std::string description() const;
    platform::Point point() const { return {double(x), double(y)}; }
    // Each coordinate rounded half away from zero; none when a coordinate is
    // not finite or lies beyond kMaxGridCoordinate.
    static std::optional<Location> fromPoint(platform::Point point);

    // The unkeyed container [x, y].
    void encode(platform::Encoder& encoder) const;
    static Location decode(platform::Decoder& decoder);

    friend bool operator==(const Location&, const Location&) = default;
    // Row-major: by y, then by x.
    friend std::strong_ordering operator<=>(const Location& a, const Location& b) {
      if (auto byRow = a.y <=> b.y; byRow != 0) return byRow;
      return a.x <=> b.x;
    }
  };

  // The coordinates stored layouts may hold: the geometry finds the bounds
  // of a grid within them.
  static constexpr std::int64_t kMaxGridCoordinate = 10000;

  // Duplicates removed, sorted by row then column; no locations become the
  // single location (0, 0).
  explicit GridBeamLayout(std::vector<Location> locations = {}, ZQBeamShape beamShape = ZQBeamShape::round);

  const std::vector<Location>& locations() const { return locations_; }
  // Normalised as by the initialiser.
  void setLocations(std::vector<Location> locations);
  ZQBeamShape beamShape() const { return beamShape_; }
  void setBeamShape(ZQBeamShape shape) { beamShape_ = shape; }
  std::int64_t numberOfBeams() const { return std::int64_t(locations_.size()); }

  // For a full rectangle of at least 2 x 2: one unselectable region per row
  // ("BeamLayoutRegion-RowNumber"), then one per column
  // ("BeamLayoutRegion-ColumnNumber"); otherwise none.
  std::vector<BeamLayoutRegion> regions() const;
  // The beams inside the rectangle spanned by the two beams' cells.
  BeamIndexSet beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                  std::optional<BeamIndex> via = std::nullopt,
                                  bool wrapsAround = false) const;

  // Every cell of a full grid, row by row; both counts must be positive
  // (otherwise reported, and the list is empty).
  static std::vector<Location> fullGridLocations(std::int64_t columns, std::int64_t rows);

  // {"locations": [[x, y], ...], "beamShape": 0}. Decoding keeps the list as
  // stored (order and repeats included) but refuses an empty list, more
  // than 65535 locations and coordinates beyond kMaxGridCoordinate.
  void encode(platform::Encoder& encoder) const;
  static GridBeamLayout decode(platform::Decoder& decoder);

  friend bool operator==(const GridBeamLayout&, const GridBeamLayout&) = default;

 private:
  struct Stored {};
  GridBeamLayout(Stored, std::vector<Location> locations, ZQBeamShape beamShape)
      : locations_(std::move(locations)), beamShape_(beamShape) {}

  std::vector<Location> locations_;
  ZQBeamShape beamShape_;
};

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::GridBeamLayout::Location> {
  std::size_t operator()(const tarnovel::GridBeamLayout::Location& location) const noexcept;
};
template <>
struct std::hash<tarnovel::GridBeamLayout> {
  std::size_t operator()(const tarnovel::GridBeamLayout& layout) const noexcept;
};
