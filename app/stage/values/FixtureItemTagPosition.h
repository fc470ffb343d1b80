#pragma once

// Where an item's name tag sits: at an angle on an edge of its rectangle, at
// a location along that edge, or on one side of its spline.

#include <cstdint>

namespace tarnovel {

struct ZQFixtureItemTagPosition {
  double angle = 0;
  std::uint64_t edge = 0;
  double location = 0;
  std::int64_t splineSide = 0;
  friend bool operator==(const ZQFixtureItemTagPosition&, const ZQFixtureItemTagPosition&) = default;
};

}  // namespace tarnovel
