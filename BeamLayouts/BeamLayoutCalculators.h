#pragma once

// The geometry of the layout kinds: where each beam sits, how large it is
// drawn, which beam lies under a point and the rectangle holding the layout.
//
// Coordinates are layout units; the point at angle a and distance d is
// (-d sin a, d cos a): angle 0 points along +y and positive angles turn
// towards -x. Sizes are diameters. Single, strip, array, grid, rows and
// undefined layouts put beams of size 1 on integer positions; corona, rings
// and hexagons work in units where a beam is 40 across (corona beams 8).
//
// A calculator is made once from a layout and never changes. Asking for a
// beam the layout does not have is reported with softAssert and
// answered with a neutral value (the origin, size 0, an empty path).

#include "BeamLayouts/AnyBeamLayout.h"
#include "BeamLayouts/RingsGeometry.h"
#include "platform/core/Geometry.h"

#include <QPainterPath>

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace tarnovel {

template <class C>
concept BeamLayoutCalculator = BeamLayout<typename C::BeamLayoutT> &&
    std::same_as<typename C::BeamLayoutT::Calculator, C> &&
    std::constructible_from<C, const typename C::BeamLayoutT&> &&
    requires(const C& calculator, BeamIndex beam, platform::Point point) {
  { calculator.beamLayout() } -> std::convertible_to<const typename C::BeamLayoutT&>;
  { calculator.boundingRect() } -> std::same_as<platform::Rect>;
  { calculator.locationOfBeam(beam) } -> std::same_as<platform::Point>;
  { calculator.beamSize(beam) } -> std::same_as<double>;
  { calculator.beamIndexAtPoint(point) } -> std::same_as<std::optional<BeamIndex>>;
};

// (-0.5, -0.5, 1, 1); the beam at the origin; a round beam is hit within
// 0.5 of the origin, a flat one inside its unit square.
class SingleBeamLayoutCalculator {
 public:
  using BeamLayoutT = SingleBeamLayout;
  explicit SingleBeamLayoutCalculator(const SingleBeamLayout& layout) : beamLayout_(layout) {}

  const SingleBeamLayout& beamLayout() const { return beamLayout_; }
  platform::Rect boundingRect() const { return {{-0.5, -0.5}, {1, 1}}; }
  platform::Point locationOfBeam(BeamIndex beam) const;
  double beamSize(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point point) const;

 private:
  SingleBeamLayout beamLayout_;
};

// Beam n at (n, 0); a point hits the beam its x rounds to, for
// -0.5 <= y < 0.5.
class StripBeamLayoutCalculator {
 public:
  using BeamLayoutT = StripBeamLayout;
  explicit StripBeamLayoutCalculator(const StripBeamLayout& layout) : beamLayout_(layout) {}

  const StripBeamLayout& beamLayout() const { return beamLayout_; }
  platform::Rect boundingRect() const;
  platform::Point locationOfBeam(BeamIndex beam) const;
  double beamSize(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point point) const;

 private:
  StripBeamLayout beamLayout_;
};

// As the strip.
class ArrayBeamLayoutCalculator {
 public:
  using BeamLayoutT = ArrayBeamLayout;
  explicit ArrayBeamLayoutCalculator(const ArrayBeamLayout& layout) : beamLayout_(layout) {}

  const ArrayBeamLayout& beamLayout() const { return beamLayout_; }
  platform::Rect boundingRect() const;
  platform::Point locationOfBeam(BeamIndex beam) const;
  double beamSize(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point point) const;

 private:
  ArrayBeamLayout beamLayout_;
};

// Every beam at the origin; beam 0 is hit within 0.5 of it.
class UndefinedBeamLayoutCalculator {
 public:
  using BeamLayoutT = UndefinedBeamLayout;
  explicit UndefinedBeamLayoutCalculator(const UndefinedBeamLayout& layout) : beamLayout_(layout) {}

  const UndefinedBeamLayout& beamLayout() const { return beamLayout_; }
  platform::Rect boundingRect() const { return {{-0.5, -0.5}, {1, 1}}; }
  platform::Point locationOfBeam(BeamIndex beam) const;
  double beamSize(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point point) const;

 private:
  UndefinedBeamLayout beamLayout_;
};

// Nothing to draw and nothing to hit.
class NoBeamLayoutCalculator {
 public:
  using BeamLayoutT = NoBeamLayout;
  explicit NoBeamLayoutCalculator(const NoBeamLayout& layout) : beamLayout_(layout) {}

  const NoBeamLayout& beamLayout() const { return beamLayout_; }
  platform::Rect boundingRect() const { return {{0, 0}, {0, 0}}; }
  platform::Point locationOfBeam(BeamIndex beam) const;
  double beamSize(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point) const { return std::nullopt; }

 private:
  NoBeamLayout beamLayout_;
};

// Beams on their cells; the bounds run from half a cell before the first
// column and row to half a cell after the last.
class GridBeamLayoutCalculator {
 public:
  using BeamLayoutT = GridBeamLayout;
  explicit GridBeamLayoutCalculator(const GridBeamLayout& layout);
  // Through the grid's normalising initialiser.
  GridBeamLayoutCalculator(std::vector<GridBeamLayout::Location> locations, ZQBeamShape beamShape);

  const GridBeamLayout& beamLayout() const { return beamLayout_; }
  // The smallest and one past the largest column and row.
  std::int64_t minX() const { return minX_; }
  std::int64_t maxX() const { return maxX_; }
  std::int64_t minY() const { return minY_; }
  std::int64_t maxY() const { return maxY_; }
  platform::Rect boundingRect() const { return boundingRect_; }
  platform::Point locationOfBeam(BeamIndex beam) const;
  double beamSize(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point point) const;

  // The unit square centred on the beam.
  platform::Rect beamRect(BeamIndex beam) const;
  bool isSingleRow() const { return maxY_ - minY_ == 1; }
  bool isSingleColumn() const { return maxX_ - minX_ == 1; }
  // Every cell of the bounding box holds a beam.
  bool isFull() const;

 private:
  std::int64_t minX_ = 0;
  std::int64_t maxX_ = 0;
  std::int64_t minY_ = 0;
  std::int64_t maxY_ = 0;
  GridBeamLayout beamLayout_;
  platform::Rect boundingRect_;
};

// Rows stacked from y = 0 downward in +y, each spread over the full width.
class RowsBeamLayoutCalculator {
 public:
  using BeamLayoutT = RowsBeamLayout;
  explicit RowsBeamLayoutCalculator(const RowsBeamLayout& layout);

  const RowsBeamLayout& beamLayout() const { return beamLayout_; }
  platform::Rect boundingRect() const { return boundingRect_; }
  platform::Point locationOfBeam(BeamIndex beam) const;
  double beamSize(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point point) const;

  // The full-width band of a row; an empty rectangle (reported) for no such row.
  platform::Rect rowRect(std::int64_t row) const;
  // The cell of a beam.
  platform::Rect beamRect(BeamIndex beam) const;
  // The row under a point; none outside the bounds.
  std::optional<std::int64_t> rowIndexAtPoint(platform::Point point) const;

 private:
  RowsBeamLayout beamLayout_;
  platform::Rect boundingRect_;
};

// The centre beam (size 40) and the corona beams (size 8) on a circle of
// radius 24 (round) or 26.5 (flat).
class CoronaBeamLayoutCalculator {
 public:
  using BeamLayoutT = CoronaBeamLayout;
  explicit CoronaBeamLayoutCalculator(const CoronaBeamLayout& layout) : beamLayout_(layout) {}

  const CoronaBeamLayout& beamLayout() const { return beamLayout_; }
  platform::Rect boundingRect() const;
  platform::Point locationOfBeam(BeamIndex beam) const;
  double beamSize(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point point) const;

  // 28 for round beams, 31 for flat ones (beam shapes other than flat are
  // drawn round).
  static double outerRadius(ZQBeamShape beamShape);
  // The outline of flat corona beam n (1 ... numberOfCoronaBeams) with a gap
  // of `gapWidth` to its neighbours: a ring segment with rounded corners,
  // the whole ring for a single corona beam. Beam 0, round beams and beams
  // past the last are reported and give an empty path.
  static QPainterPath beamPath(BeamIndex beam, std::int64_t numberOfCoronaBeams, ZQBeamShape beamShape,
                               double gapWidth);

 private:
  CoronaBeamLayout beamLayout_;
};

// Hexagonal rings of beams of size 40; the beam nearest to a point is hit.
class HexagonsBeamLayoutCalculator {
 public:
  using BeamLayoutT = HexagonsBeamLayout;
  explicit HexagonsBeamLayoutCalculator(const HexagonsBeamLayout& layout);

  const HexagonsBeamLayout& beamLayout() const { return beamLayout_; }
  platform::Rect boundingRect() const { return boundingRect_; }
  platform::Point locationOfBeam(BeamIndex beam) const;
  double beamSize(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point point) const;

  // The side (= circumradius) and inradius of each ring's hexagon (0 for
  // empty rings).
  const std::array<double, 4>& ringSides() const { return sides_; }
  const std::array<double, 4>& ringInradii() const { return inradii_; }

 private:
  HexagonsBeamLayout beamLayout_;
  platform::Rect boundingRect_;
  std::vector<platform::Point> beamLocations_;
  std::array<double, 4> sides_{};
  std::array<double, 4> inradii_{};
};

// Rings of beams of size 40, through one of the ring geometries: round dots,
// flat ring segments, or the bee eye for flat [1, 6] and [1, 6, 12].
class RingsBeamLayoutCalculator {
 public:
  using BeamLayoutT = RingsBeamLayout;
  explicit RingsBeamLayoutCalculator(const RingsBeamLayout& layout);

  const RingsBeamLayout& beamLayout() const;
  platform::Rect boundingRect() const;
  platform::Point locationOfBeam(BeamIndex beam) const;
  double beamSize(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point point) const;
  // The geometry's outline of a beam (flat beams only; see RingsGeometry).
  QPainterPath beamPath(BeamIndex beam, double gapWidth, bool useDefaultGap) const;

  const AnyRingsGeometry& geometry() const { return geo_; }

 private:
  AnyRingsGeometry geo_;
};

static_assert(BeamLayoutCalculator<SingleBeamLayoutCalculator>);
static_assert(BeamLayoutCalculator<StripBeamLayoutCalculator>);
static_assert(BeamLayoutCalculator<ArrayBeamLayoutCalculator>);
static_assert(BeamLayoutCalculator<UndefinedBeamLayoutCalculator>);
static_assert(BeamLayoutCalculator<NoBeamLayoutCalculator>);
static_assert(BeamLayoutCalculator<GridBeamLayoutCalculator>);
static_assert(BeamLayoutCalculator<RowsBeamLayoutCalculator>);
static_assert(BeamLayoutCalculator<CoronaBeamLayoutCalculator>);
static_assert(BeamLayoutCalculator<HexagonsBeamLayoutCalculator>);
static_assert(BeamLayoutCalculator<RingsBeamLayoutCalculator>);

// The calculator of a layout of any kind.
class AnyBeamLayoutCalculator {
 public:
  using Alternatives =
      std::variant<SingleBeamLayoutCalculator, StripBeamLayoutCalculator, GridBeamLayoutCalculator,
                   RowsBeamLayoutCalculator, RingsBeamLayoutCalculator, HexagonsBeamLayoutCalculator,
                   CoronaBeamLayoutCalculator, ArrayBeamLayoutCalculator, NoBeamLayoutCalculator,
                   UndefinedBeamLayoutCalculator>;

  explicit AnyBeamLayoutCalculator(const AnyBeamLayout& layout);

  AnyBeamLayout beamLayout() const;
  platform::Rect boundingRect() const;
  platform::Point locationOfBeam(BeamIndex beam) const;
  double beamSize(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point point) const;

  const Alternatives& calculator() const { return calculator_; }

 private:
  Alternatives calculator_;
};

AnyBeamLayoutCalculator makeCalculator(const AnyBeamLayout& layout);

}  // namespace tarnovel
