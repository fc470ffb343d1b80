#pragma once

// The arrangement of the beams of a multi-beam fixture: what every layout
// kind offers (its beams, its named regions, the beams a drag between two
// beams selects, its keyed serialised form and its calculator), the region
// value and the small helpers the kinds share.
//
// Beam indexes are zero-based 16-bit numbers. Out-of-range indexes and ring
// or row numbers are refused with softAssert: the operation
// changes nothing and answers an empty or neutral result, because a beam
// index may come from a damaged profile and must never stop the program.

#include "TarnovelBase/BeamIndexSet.h"
#include "TarnovelBase/FixtureType.h"
#include "platform/core/Geometry.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::platform {
class Encoder;
class Decoder;
}  // namespace tarnovel::platform

namespace tarnovel {

// The ten layout kinds, in the order of AnyBeamLayout's alternatives. The
// kind stands for the layout type wherever a type is passed as a value
// (the kinds a fixture type supports, the target of a conversion).
enum class BeamLayoutKind : std::uint8_t {
  single,
  strip,
  grid,
  rows,
  rings,
  hexagons,
  corona,
  array,
  none,
  undefined,
};

inline constexpr std::size_t kNumberOfBeamLayoutKinds = 10;

// The unqualified type name of the kind ("GridBeamLayout", "NoBeamLayout").
std::string_view typeName(BeamLayoutKind kind);
// The kind's display name: the type name's stem before "BeamLayout" appended
// to "BeamLayout-", looked up in the strings table ("BeamLayout-Grid").
std::string localizedTypeName(BeamLayoutKind kind);
// The same for any type name; a name that is not "<stem>BeamLayout" is
// reported with softAssert ("Unexpected type name: X.") and
// answered as it is.
std::string localizedTypeNameForTypeName(std::string_view typeName);

// A named group of beams the user can pick (a row, a ring, an additional
// beams region). Not encoded: regions are derived from the layout.
struct BeamLayoutRegion {
  std::string localizedName;
  BeamIndexSet beamIndexes;
  // Grid rows and columns are shown but not offered for selection.
  bool isSelectable = true;

  friend bool operator==(const BeamLayoutRegion&, const BeamLayoutRegion&) = default;
};

// A closed range of beam indexes, both ends included.
struct ClosedBeamIndexRange {
  BeamIndex lowerBound = 0;
  BeamIndex upperBound = 0;

  constexpr std::uint32_t count() const { return std::uint32_t(upperBound) - lowerBound + 1; }
  constexpr bool contains(BeamIndex index) const { return index >= lowerBound && index <= upperBound; }
  // The members as a set (65535 itself is no member of any beam index set).
  BeamIndexSet indexSet() const;

  friend constexpr bool operator==(const ClosedBeamIndexRange&, const ClosedBeamIndexRange&) = default;
};

// The closed range between two indexes given in either order.
constexpr ClosedBeamIndexRange closedRangeBetween(BeamIndex a, BeamIndex b) {
  return a <= b ? ClosedBeamIndexRange{a, b} : ClosedBeamIndexRange{b, a};
}

// The half-open range lower ..< upper of beam indexes, clamped to 0 ... 65535
// so that counts from damaged data never wrap.
BeamIndexRange beamIndexRangeClamped(std::int64_t lower, std::int64_t upper);

// Rounding half away from zero as the layouts and the geometry use it: the
// value plus 0.49999999999999994 with the value's sign, truncated.
double roundHalfAwayFromZero(double value);
// The rounded value as an integer when it is finite and lies in min ... max.
std::optional<std::int64_t> roundedInteger(double value, std::int64_t min, std::int64_t max);

// The highest number of beams a fixture can have (beam indexes are 16-bit).
inline constexpr std::int64_t kMaxNumberOfBeams = 65535;

// What every layout kind is.
//
//   L::kind, L::typeName          the kind and its unqualified type name
//   L::isCoronaLayout             true only for the corona
//   L::Calculator                 its geometry (BeamLayoutCalculator)
//   beamShape()                   round for kinds without a beam shape
//   numberOfBeams()
//   regions()                     named regions, looked up when asked
//   beamIndexesBetween(anchor, current, via, wrapsAround)
//                                 the beams a drag from anchor to current
//                                 selects; via picks the direction around a
//                                 ring; wrapsAround treats a strip as a loop
//   encode / decode               the keyed serialised form (no kind marker)
template <class L>
concept BeamLayout = std::regular<L> &&
    requires(const L& layout, BeamIndex index, std::optional<BeamIndex> via, platform::Encoder& encoder,
             platform::Decoder& decoder) {
  typename L::Calculator;
  { L::kind } -> std::convertible_to<BeamLayoutKind>;
  { L::typeName } -> std::convertible_to<std::string_view>;
  { L::isCoronaLayout } -> std::convertible_to<bool>;
  { layout.beamShape() } -> std::same_as<ZQBeamShape>;
  { layout.numberOfBeams() } -> std::same_as<std::int64_t>;
  { layout.regions() } -> std::same_as<std::vector<BeamLayoutRegion>>;
  { layout.beamIndexesBetween(index, index, via, true) } -> std::same_as<BeamIndexSet>;
  layout.encode(encoder);
  { L::decode(decoder) } -> std::same_as<L>;
  { std::hash<L>{}(layout) } -> std::convertible_to<std::size_t>;
};

template <BeamLayout L>
std::string localizedTypeName() {
  return localizedTypeName(L::kind);
}

// A new calculator made from a copy of the layout.
template <BeamLayout L>
typename L::Calculator makeCalculator(const L& layout) {
  return typename L::Calculator(layout);
}

// The number of beams as a 16-bit number; a count outside 0 ... 65535 is
// reported and answered clamped.
BeamIndex numberOfBeamsAsUInt16(std::int64_t numberOfBeams);
template <BeamLayout L>
BeamIndex numberOfBeamsAsUInt16(const L& layout) {
  return numberOfBeamsAsUInt16(layout.numberOfBeams());
}

// Whether the index is a beam of a layout of that many beams; otherwise it
// is reported with softAssert.
bool checkBeamIndex(BeamIndex index, std::int64_t numberOfBeams);

// The closed range between two beams of the layout, in either order; none
// (reported) when an index is not a beam of the layout.
template <BeamLayout L>
std::optional<ClosedBeamIndexRange> beamIndexRange(const L& layout, BeamIndex a, BeamIndex b) {
  std::int64_t count = layout.numberOfBeams();
  if (!checkBeamIndex(a, count) || !checkBeamIndex(b, count)) return std::nullopt;
  return closedRangeBetween(a, b);
}

namespace detail {

// a + b, held at the int64 limits instead of overflowing (counts made in
// code are not bounded like stored ones).
inline std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

// Hash mixing shared by the layout kinds.
inline std::size_t combineHash(std::size_t seed, std::size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// Selection around a ring whose beams run from lo to hi - 1 (a and b in it):
// the arc that holds the via beam, else the shorter arc (the direct one on a tie).
BeamIndexSet ringArcSelection(std::int64_t lo, std::int64_t hi, BeamIndex a, BeamIndex b,
                              std::optional<BeamIndex> via);

// Selection on layouts made of rings (rings, hexagons, corona): between
// rings every ring from the lower to the higher; within a ring the arc rule.
BeamIndexSet ringsSelection(const std::vector<std::int64_t>& segmentsByRing, BeamIndex a, BeamIndex b,
                            std::optional<BeamIndex> via);

// A region name filled with one number ("BeamLayoutRegion-RowNumber").
std::string localizedNumberedName(std::string_view key, std::int64_t number);

}  // namespace detail

}  // namespace tarnovel
