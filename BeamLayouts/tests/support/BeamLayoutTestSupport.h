#pragma once

// Helpers shared by the beam layout tests.

#include "BeamLayouts/AnyBeamLayout.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace tarnovel {

inline void PrintTo(const BeamLayoutRegion& region, std::ostream* out) {
  *out << '"' << region.localizedName << "\" " << region.beamIndexes.debugDescription()
       << (region.isSelectable ? "" : " (not selectable)");
}

inline void PrintTo(const BeamIndexSet& set, std::ostream* out) {
  *out << set.debugDescription();
}

}  // namespace tarnovel

namespace tarnovel::test {

constexpr ZQBeamShape kRound = ZQBeamShape::round;
constexpr ZQBeamShape kFlat = ZQBeamShape::flat;

inline std::vector<GridBeamLayout::Location> cells(
    std::initializer_list<std::pair<std::int64_t, std::int64_t>> xy) {
  std::vector<GridBeamLayout::Location> locations;
  for (auto [x, y] : xy) locations.push_back({x, y});
  return locations;
}

inline BeamIndexSet beams(std::initializer_list<BeamIndex> indexes) {
  return BeamIndexSet(indexes);
}

inline BeamIndexSet beamRange(BeamIndex first, BeamIndex last) {
  return ClosedBeamIndexRange{first, last}.indexSet();
}

inline RingsBeamLayout rings(SegmentsByRing counts, ZQBeamShape shape = ZQBeamShape::round) {
  RingsBeamLayout layout(shape);
  // Outer rings first, so that no step leaves the layout without beams.
  for (std::int64_t ring = 3; ring >= 0; --ring) layout.setNumberOfSegments(counts[std::size_t(ring)], ring);
  return layout;
}

inline HexagonsBeamLayout hexagons(SegmentsByRing counts, ZQBeamShape shape = ZQBeamShape::round) {
  HexagonsBeamLayout layout(shape);
  for (std::int64_t ring = 3; ring >= 0; --ring) layout.setNumberOfSegments(counts[std::size_t(ring)], ring);
  return layout;
}

// The region names and beams, for comparisons that print well.
inline std::vector<std::pair<std::string, std::string>> describe(
    const std::vector<BeamLayoutRegion>& regions) {
  std::vector<std::pair<std::string, std::string>> result;
  for (const auto& region : regions)
    result.emplace_back(region.localizedName + (region.isSelectable ? "" : " (not selectable)"),
                        region.beamIndexes.debugDescription());
  return result;
}

// Runs the call and checks that it was refused with softAssert.
template <class F>
auto expectReported(F&& call) {
  platform::LogCapture capture;
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    EXPECT_TRUE(capture.contains(": Assertion failed: ")) << "the call was not reported";
  } else {
    auto result = call();
    EXPECT_TRUE(capture.contains(": Assertion failed: ")) << "the call was not reported";
    return result;
  }
}

}  // namespace tarnovel::test
