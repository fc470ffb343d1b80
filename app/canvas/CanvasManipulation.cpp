#include "app/canvas/CanvasManipulation.h"

#include <array>
#include <utility>

namespace tarnovel {

namespace {

constexpr std::array<std::pair<SnappingAnchorTag, std::string_view>, 18> kTags{{
    {SnappingAnchorTag::noTag, "noTag"},
    {SnappingAnchorTag::minYMinXItemCorner, "minYMinXItemCorner"},
    {SnappingAnchorTag::minYMaxXItemCorner, "minYMaxXItemCorner"},
    {SnappingAnchorTag::maxYMaxXItemCorner, "maxYMaxXItemCorner"},
    {SnappingAnchorTag::maxYMinXItemCorner, "maxYMinXItemCorner"},
    {SnappingAnchorTag::minYItemEdge, "minYItemEdge"},
    {SnappingAnchorTag::maxXItemEdge, "maxXItemEdge"},
    {SnappingAnchorTag::maxYItemEdge, "maxYItemEdge"},
    {SnappingAnchorTag::minXItemEdge, "minXItemEdge"},
    {SnappingAnchorTag::itemCenter, "itemCenter"},
    {SnappingAnchorTag::xItemCenter, "xItemCenter"},
    {SnappingAnchorTag::yItemCenter, "yItemCenter"},
    {SnappingAnchorTag::minItemEndpoint, "minItemEndpoint"},
    {SnappingAnchorTag::maxItemEndpoint, "maxItemEndpoint"},
    {SnappingAnchorTag::splineHeadKnot, "splineHeadKnot"},
    {SnappingAnchorTag::splineTailKnot, "splineTailKnot"},
    {SnappingAnchorTag::contentsCenter, "contentsCenter"},
    {SnappingAnchorTag::contentsBaseline, "contentsBaseline"},
}};

}  // namespace

std::optional<CanvasItemManipulationKind> manipulationKindFromRawValue(std::int64_t rawValue) {
  if (rawValue < 0 || rawValue > 6) return std::nullopt;
  return static_cast<CanvasItemManipulationKind>(rawValue);
}

std::optional<SnappingAnchorTag> snappingAnchorTagFromRawValue(std::int64_t rawValue) {
  for (const auto& [tag, name] : kTags)
    if (std::to_underlying(tag) == rawValue) return tag;
  return std::nullopt;
}

std::string_view caseName(SnappingAnchorTag tag) {
  for (const auto& [known, name] : kTags)
    if (known == tag) return name;
  return "noTag";
}

}  // namespace tarnovel
