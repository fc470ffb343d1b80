#include "BeamLayouts/BeamLayout.h"

#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace tarnovel {

namespace {

constexpr std::array<std::string_view, kNumberOfBeamLayoutKinds> kTypeNames{
    "SingleBeamLayout",   "StripBeamLayout",  "GridBeamLayout",  "RowsBeamLayout", "RingsBeamLayout",
    "HexagonsBeamLayout", "CoronaBeamLayout", "ArrayBeamLayout", "NoBeamLayout",   "UndefinedBeamLayout",
};

constexpr std::string_view kTypeNameSuffix = "BeamLayout";

}  // namespace

std::string_view typeName(BeamLayoutKind kind) {
  auto index = static_cast<std::size_t>(kind);
  return index < kTypeNames.size() ? kTypeNames[index] : std::string_view("UnknownBeamLayout");
}

std::string localizedTypeNameForTypeName(std::string_view name) {
  // The stem before "BeamLayout" names the key ("BeamLayout-Grid").
  if (name.size() <= kTypeNameSuffix.size() || !name.ends_with(kTypeNameSuffix)) {
    platform::softAssert(false, fmt::format("Unexpected type name: {}.", name));
    return std::string(name);
  }
  std::string_view stem = name.substr(0, name.size() - kTypeNameSuffix.size());
  return platform::localizedString(fmt::format("BeamLayout-{}", stem));
}

std::string localizedTypeName(BeamLayoutKind kind) {
  return localizedTypeNameForTypeName(typeName(kind));
}

BeamIndexSet ClosedBeamIndexRange::indexSet() const {
  if (upperBound < lowerBound) return {};
  std::uint32_t end = std::min<std::uint32_t>(std::uint32_t(upperBound) + 1, 65535);
  return BeamIndexSet::initWithRange({lowerBound, static_cast<BeamIndex>(end)});
}

BeamIndexRange beamIndexRangeClamped(std::int64_t lower, std::int64_t upper) {
  lower = std::clamp<std::int64_t>(lower, 0, 65535);
  upper = std::clamp<std::int64_t>(upper, lower, 65535);
  return {static_cast<BeamIndex>(lower), static_cast<BeamIndex>(upper)};
}

double roundHalfAwayFromZero(double value) {
  return std::trunc(value + std::copysign(0.49999999999999994, value));
}

std::optional<std::int64_t> roundedInteger(double value, std::int64_t min, std::int64_t max) {
  if (!std::isfinite(value)) return std::nullopt;
  double rounded = roundHalfAwayFromZero(value);
  if (rounded < double(min) || rounded > double(max)) return std::nullopt;
  return static_cast<std::int64_t>(rounded);
}

BeamIndex numberOfBeamsAsUInt16(std::int64_t numberOfBeams) {
  if (numberOfBeams < 0 || numberOfBeams > kMaxNumberOfBeams) {
    platform::softAssert(false, fmt::format("Number of beams {} does not fit a beam index.", numberOfBeams));
    return static_cast<BeamIndex>(std::clamp<std::int64_t>(numberOfBeams, 0, kMaxNumberOfBeams));
  }
  return static_cast<BeamIndex>(numberOfBeams);
}

bool checkBeamIndex(BeamIndex index, std::int64_t numberOfBeams) {
  if (std::int64_t(index) < numberOfBeams) return true;
  platform::softAssert(false, fmt::format("Invalid beam index {} ({}).", index, numberOfBeams));
  return false;
}

namespace detail {

BeamIndexSet ringArcSelection(std::int64_t lo, std::int64_t hi, BeamIndex anchor, BeamIndex current,
                              std::optional<BeamIndex> via) {
  std::int64_t a = std::min(anchor, current);
  std::int64_t b = std::max(anchor, current);
  BeamIndexSet direct = BeamIndexSet::initWithRange(beamIndexRangeClamped(a, b + 1));
  auto wrapped = [&] {
    BeamIndexSet arc = BeamIndexSet::initWithRange(beamIndexRangeClamped(lo, a + 1));
    arc.formUnion(BeamIndexSet::initWithRange(beamIndexRangeClamped(b, hi)));
    return arc;
  };
  if (via && *via >= lo && *via < hi && *via != a && *via != b && a != b)
    return (*via > a && *via < b) ? direct : wrapped();
  std::int64_t directCount = b - a + 1;
  std::int64_t wrappedCount = (a - lo + 1) + (hi - b);
  return wrappedCount < directCount ? wrapped() : direct;
}

BeamIndexSet ringsSelection(const std::vector<std::int64_t>& segmentsByRing, BeamIndex anchor,
                            BeamIndex current, std::optional<BeamIndex> via) {
  // Start of each ring and the ring of each beam.
  std::vector<std::int64_t> starts;
  std::int64_t start = 0;
  for (std::int64_t count : segmentsByRing) {
    starts.push_back(start);
    start += std::max<std::int64_t>(count, 0);
  }
  starts.push_back(start);
  auto ringOf = [&](BeamIndex beam) -> std::optional<std::size_t> {
    for (std::size_t ring = 0; ring + 1 < starts.size(); ++ring)
      if (beam >= starts[ring] && beam < starts[ring + 1]) return ring;
    return std::nullopt;
  };
  auto anchorRing = ringOf(anchor);
  auto currentRing = ringOf(current);
  if (!anchorRing || !currentRing) return {};
  if (*anchorRing != *currentRing) {
    std::size_t low = std::min(*anchorRing, *currentRing);
    std::size_t high = std::max(*anchorRing, *currentRing);
    return BeamIndexSet::initWithRange(beamIndexRangeClamped(starts[low], starts[high + 1]));
  }
  return ringArcSelection(starts[*anchorRing], starts[*anchorRing + 1], anchor, current, via);
}

std::string localizedNumberedName(std::string_view key, std::int64_t number) {
  return platform::formatString(platform::localizedString(key), {number});
}

}  // namespace detail

}  // namespace tarnovel
