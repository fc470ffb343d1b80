#pragma once

// The small enumerations that payloads, properties, the mixing and output
// engine, external control and the user interface share. The raw values of
// the feature-state enumerations are the integer codes of BaseFunctions.h
// and of stored fixture-profile settings; payloads keep them as plain
// integers.

#include "TarnovelBase/EnumerationSupport.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {
class Encoder;
class Decoder;
template <class T>
struct CodingTraits;
}  // namespace tarnovel::platform

namespace tarnovel {

// ---- Plain enumerations

// Which evaluation a value is for: the real output or the on-screen preview.
enum class OutputDesignation { output, preview };

// How a mixer combines its contributing sources.
enum class MixingMode { layered, weightedAverage };

enum class RotationDirection { clockwise, counterclockwise };
// "CW" or "CCW".
std::string_view description(RotationDirection direction);
// The integer code of stored settings: 1 is counterclockwise, anything else clockwise.
constexpr RotationDirection rotationDirectionFromCode(std::int64_t code) {
  return code == 1 ? RotationDirection::counterclockwise : RotationDirection::clockwise;
}

enum class Flank { positive, negative };

// Whether a time span runs in seconds or in beats.
enum class TimingMode { clock, beat };

// What hovering over a live-page item does.
enum class LiveViewHoverMode { none, getInfo, showProperties };

// Thrown by the voice-assistant and shortcut intents when no project is open.
enum class IntentHandlingError { noProject };

// ---- Raw-value enumerations

// The merge rule of a feature in the output: standard, or highest takes
// precedence. Its keyed serialised form is the raw integer.
enum class MergeMode : std::int64_t { standard = 0, htp = 1 };
// The name under which fixture profiles store their intensity and colour
// merge modes (0, standard, for a new profile).
using ZQMergeMode = MergeMode;
}  // namespace tarnovel

// Any other integer than 0 or 1 fails to decode (dataCorrupted).
namespace tarnovel::platform {
template <>
struct CodingTraits<MergeMode> {
  static void encode(Encoder& encoder, MergeMode mode);
  static MergeMode decode(Decoder& decoder);
};
}  // namespace tarnovel::platform

namespace tarnovel {

// The two sizes of fixture items on the stage plan; stored as the integer.
enum class FixtureIconSize : std::int64_t { regular = 0, large = 1 };

enum class OnOffState : std::int8_t { off = 0, on = 1 };

enum class ShutterState : std::int8_t {
  closed = 0,
  open = 1,
  strobe = 2,
  syncStrobe = 9,
  randomStrobe = 10,
  randomSyncStrobe = 19,
  lightningStrobe = 20,
  pulseOpening = 3,
  pulseClosing = 4,
  pulseAlternating = 5,
  burstPulse = 6,
  randomPulseOpening = 23,
  randomPulseClosing = 24,
  randomPulseAlternating = 25,
  randomBurstPulse = 26,
};

enum class InfiniteMovementMode : std::int8_t { stopped = 0, rotatingCW = 1, rotatingCCW = 2 };

enum class SpeedMode : std::int8_t {
  tracking = 0,
  trackingSlow = 2,
  trackingMedium = 3,
  trackingFast = 4,
  vector = 1,
  blackoutPanTilt = 10,
  blackoutWheel = 11,
  blackoutAny = 15,
};

enum class GoboRotationMode : std::int8_t {
  stopped = 0,
  rotatingCW = 1,
  rotatingCCW = 2,
  bouncing = 3,
  indexed = 10
};

enum class GoboShakeMode : std::int8_t { stopped = 0, shaking = 1 };

enum class PrismType : std::int64_t {
  none = 0,
  twoFacet = 2,
  threeFacet = 3,
  fourFacet = 4,
  fiveFacet = 5,
  sixFacet = 6,
  eightFacet = 8,
  sixteenFacet = 16,
  fiveFacetCenter = 10,
  threeFacetLinear = 103,
  fourFacetLinear = 104,
  fiveFacetLinear = 105,
  sixFacetLinear = 106,
  frost = 999,
};

enum class PrismRotationMode : std::int8_t {
  stopped = 0,
  rotatingCW = 1,
  rotatingCCW = 2,
  bouncing = 3,
  indexed = 10
};

enum class FrostState : std::int8_t {
  linear = 0,
  pulseIncreasing = 1,
  pulseDecreasing = 2,
  off = 10,
  on = 11
};

enum class ZQDimension : std::int64_t { horizontal = 0, vertical = 1 };

// ---- Case lists (the order of allCases)

template <>
struct EnumCases<MergeMode> {
  static constexpr std::array values{MergeMode::standard, MergeMode::htp};
};
template <>
struct EnumCases<FixtureIconSize> {
  static constexpr std::array values{FixtureIconSize::regular, FixtureIconSize::large};
};
template <>
struct EnumCases<OnOffState> {
  static constexpr std::array values{OnOffState::off, OnOffState::on};
};
template <>
struct EnumCases<ShutterState> {
  using enum ShutterState;
  static constexpr std::array values{closed,
                                     open,
                                     strobe,
                                     syncStrobe,
                                     randomStrobe,
                                     randomSyncStrobe,
                                     lightningStrobe,
                                     pulseOpening,
                                     pulseClosing,
                                     pulseAlternating,
                                     burstPulse,
                                     randomPulseOpening,
                                     randomPulseClosing,
                                     randomPulseAlternating,
                                     randomBurstPulse};
};
template <>
struct EnumCases<InfiniteMovementMode> {
  using enum InfiniteMovementMode;
  static constexpr std::array values{stopped, rotatingCW, rotatingCCW};
};
template <>
struct EnumCases<SpeedMode> {
  using enum SpeedMode;
  static constexpr std::array values{tracking, trackingSlow,    trackingMedium, trackingFast,
                                     vector,   blackoutPanTilt, blackoutWheel,  blackoutAny};
};
template <>
struct EnumCases<GoboRotationMode> {
  using enum GoboRotationMode;
  static constexpr std::array values{stopped, rotatingCW, rotatingCCW, bouncing, indexed};
};
template <>
struct EnumCases<GoboShakeMode> {
  static constexpr std::array values{GoboShakeMode::stopped, GoboShakeMode::shaking};
};
template <>
struct EnumCases<PrismType> {
  using enum PrismType;
  static constexpr std::array values{
      none,           twoFacet,     threeFacet,      fourFacet,        fiveFacet,       sixFacet,
      eightFacet,     sixteenFacet, fiveFacetCenter, threeFacetLinear, fourFacetLinear, fiveFacetLinear,
      sixFacetLinear, frost};
};
template <>
struct EnumCases<PrismRotationMode> {
  using enum PrismRotationMode;
  static constexpr std::array values{stopped, rotatingCW, rotatingCCW, bouncing, indexed};
};
// Listed with off and on first, unlike the declaration.
template <>
struct EnumCases<FrostState> {
  using enum FrostState;
  static constexpr std::array values{off, on, linear, pulseIncreasing, pulseDecreasing};
};
template <>
struct EnumCases<ZQDimension> {
  static constexpr std::array values{ZQDimension::horizontal, ZQDimension::vertical};
};

// ---- Names and predicates

// Display names from the default strings table ("ShutterState-Strobe", ...).
std::string localizedName(OnOffState state);
std::string localizedName(ShutterState state);
std::string localizedName(InfiniteMovementMode mode);
std::string localizedName(SpeedMode mode);
std::string localizedName(GoboRotationMode mode);
std::string localizedName(GoboShakeMode mode);
std::string localizedName(PrismType type);
std::string localizedName(PrismRotationMode mode);
std::string localizedName(FrostState state);

bool isStrobe(ShutterState state);
bool isPulse(ShutterState state);

// "H" or "V".
std::string_view description(ZQDimension dimension);
constexpr ZQDimension other(ZQDimension dimension) {
  return dimension == ZQDimension::horizontal ? ZQDimension::vertical : ZQDimension::horizontal;
}

// ---- Dimensions mask

// The dimensions in which a stage-plan value is snapped to whole points.
struct DimensionsMask {
  std::uint64_t rawValue = 0;

  static const DimensionsMask horizontal;
  static const DimensionsMask vertical;

  constexpr DimensionsMask() = default;
  constexpr explicit DimensionsMask(std::uint64_t raw) : rawValue(raw) {}
  constexpr DimensionsMask(std::initializer_list<DimensionsMask> members) {
    for (DimensionsMask member : members) rawValue |= member.rawValue;
  }
  template <typename Range>
  static constexpr DimensionsMask fromMembers(const Range& members) {
    DimensionsMask mask;
    for (DimensionsMask member : members) mask.rawValue |= member.rawValue;
    return mask;
  }
  // The mask of one dimension.
  static constexpr DimensionsMask of(ZQDimension dimension) {
    return DimensionsMask(dimension == ZQDimension::horizontal ? 1 : 2);
  }

  constexpr bool isEmpty() const { return rawValue == 0; }
  constexpr bool contains(DimensionsMask member) const {
    return (rawValue & member.rawValue) == member.rawValue;
  }
  constexpr bool contains(ZQDimension dimension) const { return contains(of(dimension)); }
  constexpr bool isSubset(DimensionsMask of) const { return (rawValue & ~of.rawValue) == 0; }
  constexpr bool isSuperset(DimensionsMask of) const { return of.isSubset(*this); }
  constexpr bool isDisjoint(DimensionsMask with) const { return (rawValue & with.rawValue) == 0; }

  constexpr DimensionsMask unionWith(DimensionsMask other) const {
    return DimensionsMask(rawValue | other.rawValue);
  }
  constexpr DimensionsMask intersection(DimensionsMask other) const {
    return DimensionsMask(rawValue & other.rawValue);
  }
  constexpr DimensionsMask symmetricDifference(DimensionsMask other) const {
    return DimensionsMask(rawValue ^ other.rawValue);
  }
  constexpr DimensionsMask subtracting(DimensionsMask other) const {
    return DimensionsMask(rawValue & ~other.rawValue);
  }
  // Whether the member was missing before.
  constexpr bool insert(DimensionsMask member) {
    bool inserted = !contains(member);
    rawValue |= member.rawValue;
    return inserted;
  }
  // Whether the member was there before.
  constexpr bool remove(DimensionsMask member) {
    bool removed = !isDisjoint(member);
    rawValue &= ~member.rawValue;
    return removed;
  }

  friend constexpr DimensionsMask operator|(DimensionsMask a, DimensionsMask b) { return a.unionWith(b); }
  friend constexpr DimensionsMask operator&(DimensionsMask a, DimensionsMask b) { return a.intersection(b); }
  friend constexpr DimensionsMask operator^(DimensionsMask a, DimensionsMask b) {
    return a.symmetricDifference(b);
  }
  friend constexpr bool operator==(DimensionsMask, DimensionsMask) = default;
};

inline constexpr DimensionsMask DimensionsMask::horizontal(std::uint64_t{1});
inline constexpr DimensionsMask DimensionsMask::vertical(std::uint64_t{2});

// ---- Item beam indexes

// A stage item's beam: a signed 64-bit index, where noItemBeamIndex means
// the whole item rather than one beam.
inline constexpr std::int64_t noItemBeamIndex = std::numeric_limits<std::int64_t>::max();

// The beam index proper, or nothing for noItemBeamIndex and anything outside 0...65535.
constexpr std::optional<std::uint16_t> beamIndexFromItemBeamIndex(std::int64_t itemBeamIndex) {
  if (itemBeamIndex < 0 || itemBeamIndex > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
  return static_cast<std::uint16_t>(itemBeamIndex);
}
constexpr std::int64_t itemBeamIndexFromBeamIndex(std::uint16_t beamIndex) {
  return beamIndex;
}

}  // namespace tarnovel
