#pragma once

// The three geometries of rings layouts: round dots on circles, flat ring
// segments, and the honeycomb of flat cells ("perfect bee eye") used for the
// flat rings [1, 6] and [1, 6, 12]. Each computes its radii and locations once.

#include "BeamLayouts/RingsBeamLayout.h"
#include "platform/core/Geometry.h"

#include <QPainterPath>

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace tarnovel {

template <class G>
concept RingsGeometry = requires(const G& geometry, BeamIndex beam, platform::Point point, double gapWidth) {
  { geometry.beamLayout() } -> std::convertible_to<const RingsBeamLayout&>;
  { geometry.outerRadius() } -> std::same_as<double>;
  { geometry.locationOfBeam(beam) } -> std::same_as<platform::Point>;
  { geometry.beamIndexAtPoint(point) } -> std::same_as<std::optional<BeamIndex>>;
  { geometry.beamPath(beam, gapWidth, true) } -> std::same_as<QPainterPath>;
};

// Round beams on circles just wide enough for beams of size 40 to touch,
// each ring at least 40 outside the previous one.
class DotRingsGeometry {
 public:
  explicit DotRingsGeometry(const RingsBeamLayout& layout);

  const RingsBeamLayout& beamLayout() const { return beamLayout_; }
  double outerRadius() const { return outerRadius_; }
  const std::array<double, 4>& ringRadii() const { return ringRadii_; }
  platform::Point locationOfBeam(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point point) const;
  // Round beams are drawn as dots and have no outline: reported, empty path.
  QPainterPath beamPath(BeamIndex beam, double gapWidth, bool useDefaultGap) const;

 private:
  RingsBeamLayout beamLayout_;
  double outerRadius_ = 0;
  std::array<double, 4> ringRadii_{};
  std::vector<platform::Point> beamLocations_;
};

// Flat beams as ring segments on bands 40 wide.
class FlatRingsGeometry {
 public:
  static constexpr double kDefaultGapWidth = 5;

  explicit FlatRingsGeometry(const RingsBeamLayout& layout);

  const RingsBeamLayout& beamLayout() const { return beamLayout_; }
  double outerRadius() const { return outerRadius_; }
  const std::array<double, 4>& ringRadii() const { return ringRadii_; }
  platform::Point locationOfBeam(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point point) const;
  // The outline of a beam with a gap of gapWidth (5 with useDefaultGap): the
  // centre disc or polygon, a ring, a polygonal segment or a ring segment
  // with corners rounded to radius 5.
  QPainterPath beamPath(BeamIndex beam, double gapWidth, bool useDefaultGap) const;

 private:
  RingsBeamLayout beamLayout_;
  double outerRadius_ = 0;
  std::array<double, 4> ringRadii_{};
  std::vector<platform::Point> beamLocations_;
};

// The honeycomb of flat cells: a centre hexagon, six cells around it, and
// for [1, 6, 12] twelve more outside.
class PerfectBeeEyeGeometry {
 public:
  static constexpr double kDefaultGapWidth = 6;

  // A reference hexagon with an edge centred on +y.
  struct Hexagon {
    double inradius = 0;
    double circumradius() const;
    // Corners at 30, 90, ..., 330 degrees (0 along +y).
    QPainterPath path() const;
    // Inside under the non-zero winding rule.
    bool contains(platform::Point point) const;
  };
  // The centre hexagon (inradius 25) and the middle one (inradius
  // 68.86751345948129); made once and shared.
  static const std::array<Hexagon, 2>& hexagons();

  // Whether flat rings with these counts use the bee eye.
  static bool appliesTo(const RingsBeamLayout& layout);

  explicit PerfectBeeEyeGeometry(const RingsBeamLayout& layout);

  const RingsBeamLayout& beamLayout() const { return beamLayout_; }
  const std::vector<std::int64_t>& compactSegmentCounts() const { return compactSegmentCounts_; }
  double outerRadius() const;
  platform::Point locationOfBeam(BeamIndex beam) const;
  std::optional<BeamIndex> beamIndexAtPoint(platform::Point point) const;
  // The cell outline with a gap of gapWidth (6 with useDefaultGap).
  QPainterPath beamPath(BeamIndex beam, double gapWidth, bool useDefaultGap) const;

 private:
  RingsBeamLayout beamLayout_;
  std::vector<std::int64_t> compactSegmentCounts_;
};

static_assert(RingsGeometry<DotRingsGeometry>);
static_assert(RingsGeometry<FlatRingsGeometry>);
static_assert(RingsGeometry<PerfectBeeEyeGeometry>);

using AnyRingsGeometry = std::variant<DotRingsGeometry, FlatRingsGeometry, PerfectBeeEyeGeometry>;

// Round beams: dots; flat beams: the bee eye where it applies, else flat rings.
AnyRingsGeometry makeRingsGeometry(const RingsBeamLayout& layout);

}  // namespace tarnovel
