#pragma once

// The small value types every effect carries: which kind of effect it is
// (EffectClass), the colour space a curve effect drives a colour in
// (EffectColorModel), and which of pan and tilt a fanning effect spreads
// (FanningSubfeaturesMask).

#include "TarnovelBase/EnumerationSupport.h"

#include <array>
#include <cstdint>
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

// Stored as its raw value; no other number is an effect class.
enum class EffectClass : std::int64_t { pattern = 1000, movement = 2000, curve = 3000, fanning = 6000 };

template <>
struct EnumCases<EffectClass> {
  static constexpr std::array values{EffectClass::pattern, EffectClass::movement, EffectClass::curve,
                                     EffectClass::fanning};
};

// The archived class name of the effect ("ZQPatternEffect", ...), which a
// stored effect's archive holds as text under "effectClass".
std::string_view className(EffectClass effectClass);
// The class whose archived class name is exactly the text; none otherwise.
std::optional<EffectClass> effectClassFromClassName(std::string_view className);
// "Pattern", "Movement", "Curve", "Fanning" (not localised).
std::string_view name(EffectClass effectClass);
// "EffectClassDisplayName-PatternEffect", ...
std::string_view localizationKey(EffectClass effectClass);
// The display name from the default strings table.
std::string localizedName(EffectClass effectClass);
// The name of the effect chooser's template image ("EffectChooser-WaveTemplate"
// for curves); none for fanning.
std::optional<std::string_view> templateImageName(EffectClass effectClass);

// Raw values 0, 1, 2; no serialised form of its own.
enum class EffectColorModel : std::int64_t { hsb = 0, rgb = 1, cmy = 2 };

template <>
struct EnumCases<EffectColorModel> {
  static constexpr std::array values{EffectColorModel::hsb, EffectColorModel::rgb, EffectColorModel::cmy};
};

// "HSB", "RGB", "CMY".
std::string_view name(EffectColorModel model);

// Which of pan and tilt a fanning effect spreads; the empty set means neither.
struct FanningSubfeaturesMask {
  std::int64_t rawValue = 0;

  static const FanningSubfeaturesMask pan;
  static const FanningSubfeaturesMask tilt;

  constexpr bool isEmpty() const { return rawValue == 0; }
  constexpr bool contains(FanningSubfeaturesMask other) const {
    return (rawValue & other.rawValue) == other.rawValue;
  }
  constexpr FanningSubfeaturesMask unionWith(FanningSubfeaturesMask other) const {
    return {rawValue | other.rawValue};
  }
  constexpr FanningSubfeaturesMask intersection(FanningSubfeaturesMask other) const {
    return {rawValue & other.rawValue};
  }
  constexpr FanningSubfeaturesMask subtracting(FanningSubfeaturesMask other) const {
    return {rawValue & ~other.rawValue};
  }
  constexpr FanningSubfeaturesMask& insert(FanningSubfeaturesMask other) {
    rawValue |= other.rawValue;
    return *this;
  }
  constexpr FanningSubfeaturesMask& remove(FanningSubfeaturesMask other) {
    rawValue &= ~other.rawValue;
    return *this;
  }
  friend constexpr FanningSubfeaturesMask operator|(FanningSubfeaturesMask a, FanningSubfeaturesMask b) {
    return a.unionWith(b);
  }
  friend constexpr FanningSubfeaturesMask operator&(FanningSubfeaturesMask a, FanningSubfeaturesMask b) {
    return a.intersection(b);
  }
  friend constexpr bool operator==(FanningSubfeaturesMask, FanningSubfeaturesMask) = default;
};

inline constexpr FanningSubfeaturesMask FanningSubfeaturesMask::pan{1};
inline constexpr FanningSubfeaturesMask FanningSubfeaturesMask::tilt{2};

}  // namespace tarnovel

namespace tarnovel::platform {
// The raw value as a single integer; any other integer fails (dataCorrupted).
template <>
struct CodingTraits<tarnovel::EffectClass> {
  static void encode(Encoder& encoder, tarnovel::EffectClass effectClass);
  static tarnovel::EffectClass decode(Decoder& decoder);
};
}  // namespace tarnovel::platform
