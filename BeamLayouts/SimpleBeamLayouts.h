#pragma once

// The layout kinds without inner structure: one beam, a strip, an array of
// separate heads, no beams at all, and the undefined layout of old profiles.

#include "BeamLayouts/BeamLayout.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnovel {

class SingleBeamLayoutCalculator;
class StripBeamLayoutCalculator;
class ArrayBeamLayoutCalculator;
class NoBeamLayoutCalculator;
class UndefinedBeamLayoutCalculator;

// One beam, index 0.
class SingleBeamLayout {
 public:
  using Calculator = SingleBeamLayoutCalculator;
  static constexpr BeamLayoutKind kind = BeamLayoutKind::single;
  static constexpr std::string_view typeName = "SingleBeamLayout";
  static constexpr bool isCoronaLayout = false;

  explicit SingleBeamLayout(ZQBeamShape beamShape = ZQBeamShape::round) : beamShape_(beamShape) {}

  ZQBeamShape beamShape() const { return beamShape_; }
  void setBeamShape(ZQBeamShape shape) { beamShape_ = shape; }
  std::int64_t numberOfBeams() const { return 1; }
  std::vector<BeamLayoutRegion> regions() const { return {}; }
  // Both indexes must be 0; the result is beam 0.
  BeamIndexSet beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                  std::optional<BeamIndex> via = std::nullopt,
                                  bool wrapsAround = false) const;

  // {"beamShape": 0}
  void encode(platform::Encoder& encoder) const;
  static SingleBeamLayout decode(platform::Decoder& decoder);

  friend bool operator==(const SingleBeamLayout&, const SingleBeamLayout&) = default;

 private:
  ZQBeamShape beamShape_;
};

// A line of beams 0 ... length - 1.
class StripBeamLayout {
 public:
  using Calculator = StripBeamLayoutCalculator;
  static constexpr BeamLayoutKind kind = BeamLayoutKind::strip;
  static constexpr std::string_view typeName = "StripBeamLayout";
  static constexpr bool isCoronaLayout = false;

  // A length below 1 becomes 1.
  explicit StripBeamLayout(std::int64_t length = 1, ZQBeamShape beamShape = ZQBeamShape::round);

  std::int64_t length() const { return length_; }
  // A length below 1 becomes 1.
  void setLength(std::int64_t length);
  ZQBeamShape beamShape() const { return beamShape_; }
  void setBeamShape(ZQBeamShape shape) { beamShape_ = shape; }
  std::int64_t numberOfBeams() const { return length_; }
  std::vector<BeamLayoutRegion> regions() const { return {}; }
  // The closed range between the two; with wrapsAround the strip is a closed
  // loop and the shorter arc (or the one holding the via beam) is taken.
  BeamIndexSet beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                  std::optional<BeamIndex> via = std::nullopt,
                                  bool wrapsAround = false) const;

  // The longest strip a fixture type allows (0: no strips for the type).
  static std::int64_t maxLength(ZQFixtureType fixtureType);
  static constexpr std::int64_t minLength = 1;

  // {"length": n, "beamShape": 0}; decoding keeps the length as stored but
  // refuses one outside 1 ... 65535.
  void encode(platform::Encoder& encoder) const;
  static StripBeamLayout decode(platform::Decoder& decoder);

  friend bool operator==(const StripBeamLayout&, const StripBeamLayout&) = default;

 private:
  std::int64_t length_;
  ZQBeamShape beamShape_;
};

// Separate heads side by side (PAR and moving-head arrays); no beam shape.
class ArrayBeamLayout {
 public:
  using Calculator = ArrayBeamLayoutCalculator;
  static constexpr BeamLayoutKind kind = BeamLayoutKind::array;
  static constexpr std::string_view typeName = "ArrayBeamLayout";
  static constexpr bool isCoronaLayout = false;

  explicit ArrayBeamLayout(std::int64_t length = 2) : length_(length) {}

  std::int64_t length() const { return length_; }
  void setLength(std::int64_t length) { length_ = length; }
  ZQBeamShape beamShape() const { return ZQBeamShape::round; }
  std::int64_t numberOfBeams() const { return length_; }
  std::vector<BeamLayoutRegion> regions() const { return {}; }
  // The closed range between the two (via and wrap-around do not apply).
  BeamIndexSet beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                  std::optional<BeamIndex> via = std::nullopt,
                                  bool wrapsAround = false) const;

  // {"length": n}; decoding refuses a length outside 1 ... 65535.
  void encode(platform::Encoder& encoder) const;
  static ArrayBeamLayout decode(platform::Decoder& decoder);

  friend bool operator==(const ArrayBeamLayout&, const ArrayBeamLayout&) = default;

 private:
  std::int64_t length_;
};

// No beams (unknown types, lasers, fog machines): their beams, if any, are
// additional beams regions of the beams configuration.
class NoBeamLayout {
 public:
  using Calculator = NoBeamLayoutCalculator;
  static constexpr BeamLayoutKind kind = BeamLayoutKind::none;
  static constexpr std::string_view typeName = "NoBeamLayout";
  static constexpr bool isCoronaLayout = false;

  ZQBeamShape beamShape() const { return ZQBeamShape::round; }
  std::int64_t numberOfBeams() const { return 0; }
  std::vector<BeamLayoutRegion> regions() const { return {}; }
  // There is no beam to select from: reported, and the result is empty.
  BeamIndexSet beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                  std::optional<BeamIndex> via = std::nullopt,
                                  bool wrapsAround = false) const;

  // An empty keyed container.
  void encode(platform::Encoder& encoder) const;
  static NoBeamLayout decode(platform::Decoder& decoder);

  friend bool operator==(const NoBeamLayout&, const NoBeamLayout&) { return true; }
};

// A number of beams without an arrangement (profiles from before layouts).
class UndefinedBeamLayout {
 public:
  using Calculator = UndefinedBeamLayoutCalculator;
  static constexpr BeamLayoutKind kind = BeamLayoutKind::undefined;
  static constexpr std::string_view typeName = "UndefinedBeamLayout";
  static constexpr bool isCoronaLayout = false;

  explicit UndefinedBeamLayout(std::int64_t numberOfBeams = 1) : numberOfBeams_(numberOfBeams) {}

  ZQBeamShape beamShape() const { return ZQBeamShape::round; }
  std::int64_t numberOfBeams() const { return numberOfBeams_; }
  void setNumberOfBeams(std::int64_t count) { numberOfBeams_ = count; }
  std::vector<BeamLayoutRegion> regions() const { return {}; }
  // The closed range between the two (via and wrap-around do not apply).
  BeamIndexSet beamIndexesBetween(BeamIndex anchor, BeamIndex current,
                                  std::optional<BeamIndex> via = std::nullopt,
                                  bool wrapsAround = false) const;

  // The fewest and most beams of an undefined layout for a fixture type.
  static std::int64_t minNumberOfBeams(ZQFixtureType fixtureType);
  static std::int64_t maxNumberOfBeams(ZQFixtureType fixtureType);

  // {"numberOfBeams": n}; decoding refuses a count outside 1 ... 65535.
  void encode(platform::Encoder& encoder) const;
  static UndefinedBeamLayout decode(platform::Decoder& decoder);

  friend bool operator==(const UndefinedBeamLayout&, const UndefinedBeamLayout&) = default;

 private:
  std::int64_t numberOfBeams_;
};

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::SingleBeamLayout> {
  std::size_t operator()(const tarnovel::SingleBeamLayout& layout) const noexcept;
};
template <>
struct std::hash<tarnovel::StripBeamLayout> {
  std::size_t operator()(const tarnovel::StripBeamLayout& layout) const noexcept;
};
template <>
struct std::hash<tarnovel::ArrayBeamLayout> {
  std::size_t operator()(const tarnovel::ArrayBeamLayout& layout) const noexcept;
};
template <>
struct std::hash<tarnovel::NoBeamLayout> {
  std::size_t operator()(const tarnovel::NoBeamLayout& layout) const noexcept;
};
template <>
struct std::hash<tarnovel::UndefinedBeamLayout> {
  std::size_t operator()(const tarnovel::UndefinedBeamLayout& layout) const noexcept;
};
