#pragma once

// Features: the things about a fixture that a value controls. Every other
// subsystem stores, mixes, outputs and names values per feature.
//
// A StandardFeature is one byte whose raw value (1...21) indexes per-feature
// tables directly; a Feature is either a standard feature or a custom one
// named by an identifier text that begins with "custom". Sets of features of
// one fixture are 64-bit masks (FeatureMask) with one slot per feature.

#include "TarnovelBase/EnumerationSupport.h"

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::platform {
class UUID;
class Encoder;
class Decoder;
}  // namespace tarnovel::platform

namespace tarnovel {

enum class StandardProperty : std::uint8_t;
class Property;

// ---- Standard features

enum class StandardFeature : std::uint8_t {
  onOff = 1,
  intensity = 2,
  color = 3,
  colorWheel0 = 4,
  colorWheel1 = 5,
  colorWheel2 = 6,
  panTilt = 7,
  speed = 8,
  goboWheel0 = 9,
  goboWheel1 = 10,
  goboWheel2 = 11,
  shutter = 12,
  prismWheel0 = 13,
  prismWheel1 = 14,
  focus = 15,
  zoom = 16,
  iris = 17,
  frost = 18,
  fog = 19,
  lamp = 20,
  command = 21,
};

template <>
struct EnumCases<StandardFeature> {
  static constexpr std::array values{
      StandardFeature::onOff,       StandardFeature::intensity,   StandardFeature::color,
      StandardFeature::colorWheel0, StandardFeature::colorWheel1, StandardFeature::colorWheel2,
      StandardFeature::panTilt,     StandardFeature::speed,       StandardFeature::goboWheel0,
      StandardFeature::goboWheel1,  StandardFeature::goboWheel2,  StandardFeature::shutter,
      StandardFeature::prismWheel0, StandardFeature::prismWheel1, StandardFeature::focus,
      StandardFeature::zoom,        StandardFeature::iris,        StandardFeature::frost,
      StandardFeature::fog,         StandardFeature::lamp,        StandardFeature::command};
};

// The raw value of each standard feature, for per-feature tables.
namespace standard_feature_raw {
inline constexpr std::uint8_t onOff = 1;
inline constexpr std::uint8_t intensity = 2;
inline constexpr std::uint8_t color = 3;
inline constexpr std::uint8_t colorWheel0 = 4;
inline constexpr std::uint8_t colorWheel1 = 5;
inline constexpr std::uint8_t colorWheel2 = 6;
inline constexpr std::uint8_t panTilt = 7;
inline constexpr std::uint8_t speed = 8;
inline constexpr std::uint8_t goboWheel0 = 9;
inline constexpr std::uint8_t goboWheel1 = 10;
inline constexpr std::uint8_t goboWheel2 = 11;
inline constexpr std::uint8_t shutter = 12;
inline constexpr std::uint8_t prismWheel0 = 13;
inline constexpr std::uint8_t prismWheel1 = 14;
inline constexpr std::uint8_t focus = 15;
inline constexpr std::uint8_t zoom = 16;
inline constexpr std::uint8_t iris = 17;
inline constexpr std::uint8_t frost = 18;
inline constexpr std::uint8_t fog = 19;
inline constexpr std::uint8_t lamp = 20;
inline constexpr std::uint8_t command = 21;
}  // namespace standard_feature_raw

// Entries of a table indexed directly by raw value; entry 0 stays empty.
inline constexpr std::size_t standardFeatureTableSize = 22;

// "OnOff", "ColorWheel1", ...
std::string_view stringValue(StandardFeature feature);
// The feature whose text form is exactly the text (case-sensitive), or nothing.
template <>
std::optional<StandardFeature> initFromString<StandardFeature>(std::string_view text);
std::ostream& operator<<(std::ostream& stream, StandardFeature feature);

// The wheel feature of a number: colour and gobo wheels 0...2, prism wheels
// 0...1. Any other number stops the program ("Bad wheel index 3!").
StandardFeature colorWheelFeature(int wheel);
StandardFeature goboWheelFeature(int wheel);
StandardFeature prismWheelFeature(int wheel);
// Whether the feature is a colour, gobo or prism wheel.
bool hasWheelIndex(StandardFeature feature);
// The wheel number; asking a feature that is not a wheel stops the program.
int wheelIndex(StandardFeature feature);

// The feature's standard properties in their fixed order.
std::span<const StandardProperty> properties(StandardFeature feature);
// Intensity, colour, pan/tilt, focus, zoom, iris, frost and fog: the
// features whose values vary continuously.
bool isContinuous(StandardFeature feature);
// The order in which standard features are listed for display by default.
std::span<const StandardFeature> standardFeatureDefaultDisplayOrder();

// Whether a text names a custom feature (begins with "custom").
bool isCustomFeatureIdentifier(std::string_view text);

// ---- Features

class Feature {
 public:
  static constexpr Feature standard(StandardFeature feature) { return Feature(feature); }
  // The identifier is kept as it is; it should begin with "custom".
  static Feature custom(std::string identifier) { return Feature(std::move(identifier)); }

  constexpr explicit Feature(StandardFeature feature) : standard_(feature) {}

  static const Feature onOff;
  static const Feature intensity;
  static const Feature color;
  static const Feature colorWheel0;
  static const Feature colorWheel1;
  static const Feature colorWheel2;
  static const Feature panTilt;
  static const Feature speed;
  static const Feature goboWheel0;
  static const Feature goboWheel1;
  static const Feature goboWheel2;
  static const Feature shutter;
  static const Feature prismWheel0;
  static const Feature prismWheel1;
  static const Feature focus;
  static const Feature zoom;
  static const Feature iris;
  static const Feature frost;
  static const Feature fog;
  static const Feature lamp;
  static const Feature command;

  // The 21 standard features in declaration order, and in default display
  // order; built once.
  static const std::vector<Feature>& allStandardFeatures();
  static const std::vector<Feature>& defaultDisplayOrder();

  // As colorWheelFeature and the others, wrapped as standard features.
  static Feature colorWheel(int wheel) { return Feature(colorWheelFeature(wheel)); }
  static Feature goboWheel(int wheel) { return Feature(goboWheelFeature(wheel)); }
  static Feature prismWheel(int wheel) { return Feature(prismWheelFeature(wheel)); }

  // "custom--<PROFILE UUID>--<personality>--<channel>" and "--<fourth>" when
  // the fourth number is not zero: the custom features of DMX profiles.
  static std::string makeCustomIdentifier(const platform::UUID& profile, std::uint64_t personalityIndex,
                                          std::uint64_t channel, std::uint64_t fourth);
  // "custom--<first>--<second>".
  static std::string makeNamedCustomIdentifier(std::string_view first, std::string_view second);

  // A standard text form exactly, else any text that begins with "custom"
  // (as a custom feature with the whole text), else nothing.
  static std::optional<Feature> initFromString(std::string_view text);
  // The standard feature of a raw value 1...21, else nothing.
  static std::optional<Feature> initFromStandardRawValue(std::int64_t rawValue);

  constexpr bool isCustom() const { return standard_ == kCustom; }
  constexpr bool isStandard() const { return standard_ != kCustom; }

  // The accessors of one kind stop the program when asked of the other kind;
  // check isCustom() first.
  StandardFeature standardFeature() const;
  const std::string& customIdentifier() const;
  std::uint8_t standardRawValue() const;
  int wheelIndex() const;
  bool isContinuous() const;

  // The standard properties of a standard feature, or the one custom
  // property with the same identifier.
  std::vector<Property> properties() const;

  // The standard text form, or the custom identifier unchanged.
  std::string stringValue() const;
  std::string description() const { return stringValue(); }

  // The display name of a standard feature ("Colour Wheel 2"); a custom
  // feature is named by its fixture profile, so this gives its identifier.
  std::string localizedName() const;

  friend constexpr bool operator==(const Feature& a, const Feature& b) {
    return a.standard_ == b.standard_ && (a.standard_ != kCustom || a.identifier_ == b.identifier_);
  }
  // Standard features first, by raw value; then custom ones by the standard
  // string comparison of their identifiers.
  friend std::strong_ordering operator<=>(const Feature& a, const Feature& b);

  // Keyed serialised form: the single text stringValue(). Reading refuses a
  // text that names no feature (dataCorrupted).
  void encode(platform::Encoder& encoder) const;
  static Feature decode(platform::Decoder& decoder);

  // A discriminator (standard or custom) with the raw value or the text.
  std::size_t hashValue() const {
    return isStandard() ? static_cast<std::size_t>(standard_) : customHashValue();
  }

 private:
  std::size_t customHashValue() const;

  static constexpr StandardFeature kCustom = static_cast<StandardFeature>(0);

  explicit Feature(std::string identifier) : standard_(kCustom), identifier_(std::move(identifier)) {}

  StandardFeature standard_;
  std::string identifier_;  // custom features only
};

inline constexpr Feature Feature::onOff{StandardFeature::onOff};
inline constexpr Feature Feature::intensity{StandardFeature::intensity};
inline constexpr Feature Feature::color{StandardFeature::color};
inline constexpr Feature Feature::colorWheel0{StandardFeature::colorWheel0};
inline constexpr Feature Feature::colorWheel1{StandardFeature::colorWheel1};
inline constexpr Feature Feature::colorWheel2{StandardFeature::colorWheel2};
inline constexpr Feature Feature::panTilt{StandardFeature::panTilt};
inline constexpr Feature Feature::speed{StandardFeature::speed};
inline constexpr Feature Feature::goboWheel0{StandardFeature::goboWheel0};
inline constexpr Feature Feature::goboWheel1{StandardFeature::goboWheel1};
inline constexpr Feature Feature::goboWheel2{StandardFeature::goboWheel2};
inline constexpr Feature Feature::shutter{StandardFeature::shutter};
inline constexpr Feature Feature::prismWheel0{StandardFeature::prismWheel0};
inline constexpr Feature Feature::prismWheel1{StandardFeature::prismWheel1};
inline constexpr Feature Feature::focus{StandardFeature::focus};
inline constexpr Feature Feature::zoom{StandardFeature::zoom};
inline constexpr Feature Feature::iris{StandardFeature::iris};
inline constexpr Feature Feature::frost{StandardFeature::frost};
inline constexpr Feature Feature::fog{StandardFeature::fog};
inline constexpr Feature Feature::lamp{StandardFeature::lamp};
inline constexpr Feature Feature::command{StandardFeature::command};

std::ostream& operator<<(std::ostream& stream, const Feature& feature);

// ---- Feature masks
//
// One bit per feature of a fixture: a standard feature's slot is its raw
// value (1...21; 0, 22 and 23 stay unused), custom feature i of the fixture
// mode has slot 24 + i, so a mode has at most 40 custom features.

using FeatureMask = std::uint64_t;

inline constexpr std::uint8_t firstCustomFeatureSlot = 24;
inline constexpr std::size_t maximumCustomFeatureCount = 40;

// A slot of 64 or more is never in a mask, and inserting or removing one
// leaves the mask unchanged.
constexpr bool containsBit(FeatureMask mask, std::uint8_t slot) {
  return slot < 64 && ((mask >> slot) & 1) != 0;
}
constexpr void insertBit(FeatureMask& mask, std::uint8_t slot) {
  if (slot < 64) mask |= FeatureMask{1} << slot;
}
constexpr void removeBit(FeatureMask& mask, std::uint8_t slot) {
  if (slot < 64) mask &= ~(FeatureMask{1} << slot);
}

// The slot of custom feature number `index`, and back. An index that does
// not fit an 8-bit slot, or a slot below 24, stops the program.
std::uint8_t customFeatureSlot(std::size_t index);
std::size_t customFeatureIndexOfSlot(std::uint8_t slot);
constexpr bool isCustomFeatureSlot(std::uint8_t slot) {
  return slot >= firstCustomFeatureSlot;
}

// Visits the set bits of a mask, lowest slot first. `_mask` holds the bits
// not yet visited, shifted so that bit 0 is slot `_shift`.
class SetBitIterator {
 public:
  using value_type = std::uint8_t;
  using difference_type = std::ptrdiff_t;
  using iterator_concept = std::forward_iterator_tag;
  using iterator_category = std::input_iterator_tag;  // slots are values, not references

  constexpr SetBitIterator() = default;
  constexpr explicit SetBitIterator(FeatureMask mask) : _mask(mask) { skipZeros(); }

  // The next set slot, or nothing when none remains.
  constexpr std::optional<std::uint8_t> next() {
    if (_mask == 0) return std::nullopt;
    std::uint8_t slot = _shift;
    advance();
    return slot;
  }

  constexpr std::uint8_t operator*() const { return _shift; }
  constexpr SetBitIterator& operator++() {
    advance();
    return *this;
  }
  constexpr SetBitIterator operator++(int) {
    SetBitIterator before = *this;
    advance();
    return before;
  }
  friend constexpr bool operator==(const SetBitIterator& a, const SetBitIterator& b) {
    return a._mask == b._mask && (a._mask == 0 || a._shift == b._shift);
  }
  friend constexpr bool operator==(const SetBitIterator& it, std::default_sentinel_t) {
    return it._mask == 0;
  }

 private:
  constexpr void skipZeros() {
    if (_mask == 0) return;
    int zeros = std::countr_zero(_mask);
    _mask >>= zeros;
    _shift = static_cast<std::uint8_t>(_shift + zeros);
  }
  constexpr void advance() {
    _mask >>= 1;
    ++_shift;
    skipZeros();
  }

  FeatureMask _mask = 0;
  std::uint8_t _shift = 0;
};

// The set slots of a mask as a range: for (std::uint8_t slot : setBits(mask)).
struct SetBits {
  FeatureMask mask;
  constexpr SetBitIterator begin() const { return SetBitIterator(mask); }
  constexpr std::default_sentinel_t end() const { return {}; }
};
constexpr SetBits setBits(FeatureMask mask) {
  return SetBits{mask};
}

template <typename Function>
constexpr void forEachSetBit(FeatureMask mask, Function&& function) {
  for (std::uint8_t slot : setBits(mask)) function(slot);
}

// Calls function(slot, stop) for each set slot until the function sets stop.
template <typename Function>
constexpr void forEachSetBitUntilStop(FeatureMask mask, Function&& function) {
  bool stop = false;
  for (std::uint8_t slot : setBits(mask)) {
    function(slot, stop);
    if (stop) return;
  }
}

// The set slots in ascending order.
std::vector<std::uint8_t> setSlots(FeatureMask mask);

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::Feature> {
  std::size_t operator()(const tarnovel::Feature& feature) const noexcept { return feature.hashValue(); }
};
