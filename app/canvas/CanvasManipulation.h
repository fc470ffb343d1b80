#pragma once

// The small values that canvas items, handles, the snapper and the
// manipulation operations share: what a mouse manipulation changes and which
// feature of an item a snapping anchor stands for.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

// There is no "none": where no manipulation applies the kind is absent.
enum class CanvasItemManipulationKind : std::int64_t {
  movement = 0,
  resizing = 1,
  rotation = 2,
  arcAngle = 3,
  cornerRadius = 4,
  splineEditing = 5,
  tagMovement = 6,
};
std::optional<CanvasItemManipulationKind> manipulationKindFromRawValue(std::int64_t rawValue);

enum class SnappingAnchorTag : std::int64_t {
  noTag = 0,
  minYMinXItemCorner = 10,
  minYMaxXItemCorner = 11,
  maxYMaxXItemCorner = 12,
  maxYMinXItemCorner = 13,
  minYItemEdge = 20,
  maxXItemEdge = 21,
  maxYItemEdge = 22,
  minXItemEdge = 23,
  itemCenter = 30,
  xItemCenter = 31,
  yItemCenter = 32,
  minItemEndpoint = 40,
  maxItemEndpoint = 41,
  splineHeadKnot = 50,
  splineTailKnot = 51,
  contentsCenter = 60,
  contentsBaseline = 61,
};
std::optional<SnappingAnchorTag> snappingAnchorTagFromRawValue(std::int64_t rawValue);
std::string_view caseName(SnappingAnchorTag tag);

// One anchor of one object along one axis.
template <class Object>
struct SnappingAnchor {
  double location = 0;
  Object object;
  SnappingAnchorTag tag = SnappingAnchorTag::noTag;
  friend bool operator==(const SnappingAnchor&, const SnappingAnchor&) = default;
};

}  // namespace tarnovel
