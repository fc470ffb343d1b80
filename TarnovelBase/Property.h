#pragma once

// Properties: the individually controllable values inside a feature (pan
// angle, gobo rotation speed, ...). External control, copy and paste of
// fixture properties, property controls and older stored payload
// dictionaries name values by property. A custom feature has exactly one
// property, named by the custom feature's identifier.

#include "TarnovelBase/EnumerationSupport.h"
#include "TarnovelBase/Feature.h"

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarnovel {

// Raw value = position in the list. The properties of one feature are
// contiguous; wheel properties end with their wheel digit.
enum class StandardProperty : std::uint8_t {
  on = 0,
  intensity = 1,
  color = 2,
  coolWhite = 3,
  warmWhite = 4,
  amber = 5,
  lime = 6,
  ultraviolet = 7,
  colorTemperature = 8,
  greenSaturation = 9,
  xfadeToColor = 10,
  panAngle = 11,
  tiltAngle = 12,
  infinitePanMode = 13,
  infiniteTiltMode = 14,
  infinitePanSpeed = 15,
  infiniteTiltSpeed = 16,
  shutterState = 17,
  strobeSpeed = 18,
  shutterPulseSpeed = 19,
  color0 = 20,
  rainbowSpeed0 = 21,
  color1 = 22,
  rainbowSpeed1 = 23,
  color2 = 24,
  rainbowSpeed2 = 25,
  speedMode = 26,
  vectorSpeed = 27,
  gobo0 = 28,
  goboRotationMode0 = 29,
  goboShakeMode0 = 30,
  goboRotationSpeed0 = 31,
  goboAngle0 = 32,
  goboShakeSpeed0 = 33,
  goboCycleSpeed0 = 34,
  gobo1 = 35,
  goboRotationMode1 = 36,
  goboShakeMode1 = 37,
  goboRotationSpeed1 = 38,
  goboAngle1 = 39,
  goboShakeSpeed1 = 40,
  goboCycleSpeed1 = 41,
  gobo2 = 42,
  goboRotationMode2 = 43,
  goboShakeMode2 = 44,
  goboRotationSpeed2 = 45,
  goboAngle2 = 46,
  goboShakeSpeed2 = 47,
  goboCycleSpeed2 = 48,
  prismType0 = 49,
  prismRotationMode0 = 50,
  prismRotationSpeed0 = 51,
  prismAngle0 = 52,
  prismType1 = 53,
  prismRotationMode1 = 54,
  prismRotationSpeed1 = 55,
  prismAngle1 = 56,
  focus = 57,
  zoomAngle = 58,
  irisSize = 59,
  frostState = 60,
  frostAmount = 61,
  frostPulseSpeed = 62,
  fogAmount = 63,
  lampState = 64,
  commandIndex = 65,
};

inline constexpr std::size_t standardPropertyCount = 66;

template <>
struct EnumCases<StandardProperty> {
  using enum StandardProperty;
  static constexpr std::array values{on,
                                     intensity,
                                     color,
                                     coolWhite,
                                     warmWhite,
                                     amber,
                                     lime,
                                     ultraviolet,
                                     colorTemperature,
                                     greenSaturation,
                                     xfadeToColor,
                                     panAngle,
                                     tiltAngle,
                                     infinitePanMode,
                                     infiniteTiltMode,
                                     infinitePanSpeed,
                                     infiniteTiltSpeed,
                                     shutterState,
                                     strobeSpeed,
                                     shutterPulseSpeed,
                                     color0,
                                     rainbowSpeed0,
                                     color1,
                                     rainbowSpeed1,
                                     color2,
                                     rainbowSpeed2,
                                     speedMode,
                                     vectorSpeed,
                                     gobo0,
                                     goboRotationMode0,
                                     goboShakeMode0,
                                     goboRotationSpeed0,
                                     goboAngle0,
                                     goboShakeSpeed0,
                                     goboCycleSpeed0,
                                     gobo1,
                                     goboRotationMode1,
                                     goboShakeMode1,
                                     goboRotationSpeed1,
                                     goboAngle1,
                                     goboShakeSpeed1,
                                     goboCycleSpeed1,
                                     gobo2,
                                     goboRotationMode2,
                                     goboShakeMode2,
                                     goboRotationSpeed2,
                                     goboAngle2,
                                     goboShakeSpeed2,
                                     goboCycleSpeed2,
                                     prismType0,
                                     prismRotationMode0,
                                     prismRotationSpeed0,
                                     prismAngle0,
                                     prismType1,
                                     prismRotationMode1,
                                     prismRotationSpeed1,
                                     prismAngle1,
                                     focus,
                                     zoomAngle,
                                     irisSize,
                                     frostState,
                                     frostAmount,
                                     frostPulseSpeed,
                                     fogAmount,
                                     lampState,
                                     commandIndex};
};

// The case name: "panAngle", "goboRotationSpeed1", ...
std::string_view stringValue(StandardProperty property);
// The property of exactly that name, or nothing.
template <>
std::optional<StandardProperty> initFromString<StandardProperty>(std::string_view text);
// The standard feature the property belongs to.
StandardFeature feature(StandardProperty property);
std::ostream& operator<<(std::ostream& stream, StandardProperty property);

// The key of a property in a keyed dictionary: its text, never an integer
// unless made from one.
struct PropertyCodingKey {
  std::string stringValue;
  std::optional<std::int64_t> intValue;

  static PropertyCodingKey initWithStringValue(std::string text) { return {std::move(text), std::nullopt}; }
  static PropertyCodingKey initWithIntValue(std::int64_t value) { return {std::to_string(value), value}; }
  const std::string& description() const { return stringValue; }

  friend bool operator==(const PropertyCodingKey&, const PropertyCodingKey&) = default;
};

class Property {
 public:
  using CodingKey = PropertyCodingKey;

  static constexpr Property standard(StandardProperty property) { return Property(property); }
  // The text is the full identifier of the custom feature the property belongs to.
  static Property custom(std::string text) { return Property(std::move(text)); }

  constexpr explicit Property(StandardProperty property) : standard_(property), isCustom_(false) {}

  static const Property on;
  static const Property intensity;
  static const Property color;
  static const Property coolWhite;
  static const Property warmWhite;
  static const Property amber;
  static const Property lime;
  static const Property ultraviolet;
  static const Property colorTemperature;
  static const Property greenSaturation;
  static const Property xfadeToColor;
  static const Property panAngle;
  static const Property tiltAngle;
  static const Property infinitePanMode;
  static const Property infiniteTiltMode;
  static const Property infinitePanSpeed;
  static const Property infiniteTiltSpeed;
  static const Property shutterState;
  static const Property strobeSpeed;
  static const Property shutterPulseSpeed;
  static const Property color0;
  static const Property rainbowSpeed0;
  static const Property color1;
  static const Property rainbowSpeed1;
  static const Property color2;
  static const Property rainbowSpeed2;
  static const Property speedMode;
  static const Property vectorSpeed;
  static const Property gobo0;
  static const Property goboRotationMode0;
  static const Property goboShakeMode0;
  static const Property goboRotationSpeed0;
  static const Property goboAngle0;
  static const Property goboShakeSpeed0;
  static const Property goboCycleSpeed0;
  static const Property gobo1;
  static const Property goboRotationMode1;
  static const Property goboShakeMode1;
  static const Property goboRotationSpeed1;
  static const Property goboAngle1;
  static const Property goboShakeSpeed1;
  static const Property goboCycleSpeed1;
  static const Property gobo2;
  static const Property goboRotationMode2;
  static const Property goboShakeMode2;
  static const Property goboRotationSpeed2;
  static const Property goboAngle2;
  static const Property goboShakeSpeed2;
  static const Property goboCycleSpeed2;
  static const Property prismType0;
  static const Property prismRotationMode0;
  static const Property prismRotationSpeed0;
  static const Property prismAngle0;
  static const Property prismType1;
  static const Property prismRotationMode1;
  static const Property prismRotationSpeed1;
  static const Property prismAngle1;
  static const Property focus;
  static const Property zoomAngle;
  static const Property irisSize;
  static const Property frostState;
  static const Property frostAmount;
  static const Property frostPulseSpeed;
  static const Property fogAmount;
  static const Property lampState;
  static const Property commandIndex;

  // A text beginning with "custom" is a custom property with the whole text;
  // else the standard property of that name; else nothing.
  static std::optional<Property> initFromString(std::string_view text);

  // The key under which the property is written in a keyed dictionary, and
  // the property of a key read back: a standard name, else a text beginning
  // with "custom", else nothing.
  CodingKey codingKey() const { return CodingKey::initWithStringValue(stringValue()); }
  static std::optional<Property> initFromCodingKey(const CodingKey& key);

  constexpr bool isCustom() const { return isCustom_; }
  constexpr bool isStandard() const { return !isCustom_; }
  // Nothing for a custom property.
  constexpr std::optional<StandardProperty> standardProperty() const {
    return isCustom_ ? std::nullopt : std::optional<StandardProperty>(standard_);
  }
  // The custom text; empty for a standard property.
  const std::string& customText() const { return text_; }

  // The standard name, or the custom text unchanged.
  std::string stringValue() const;
  std::string description() const { return stringValue(); }

  // The standard feature of a standard property, or the custom feature with
  // the same identifier.
  Feature feature() const;

  friend constexpr bool operator==(const Property& a, const Property& b) {
    return a.isCustom_ == b.isCustom_ && (a.isCustom_ ? a.text_ == b.text_ : a.standard_ == b.standard_);
  }
  // Standard properties first, by position; then custom ones by the standard
  // string comparison of their texts.
  friend std::strong_ordering operator<=>(const Property& a, const Property& b);

  // A discriminator (standard or custom) with the position or the text.
  std::size_t hashValue() const {
    return isCustom_ ? customHashValue() : static_cast<std::size_t>(standard_);
  }

 private:
  explicit Property(std::string text)
      : standard_(StandardProperty::on), isCustom_(true), text_(std::move(text)) {}
  std::size_t customHashValue() const;

  StandardProperty standard_;
  bool isCustom_;
  std::string text_;  // custom properties only
};

inline constexpr Property Property::on{StandardProperty::on};
inline constexpr Property Property::intensity{StandardProperty::intensity};
inline constexpr Property Property::color{StandardProperty::color};
inline constexpr Property Property::coolWhite{StandardProperty::coolWhite};
inline constexpr Property Property::warmWhite{StandardProperty::warmWhite};
inline constexpr Property Property::amber{StandardProperty::amber};
inline constexpr Property Property::lime{StandardProperty::lime};
inline constexpr Property Property::ultraviolet{StandardProperty::ultraviolet};
inline constexpr Property Property::colorTemperature{StandardProperty::colorTemperature};
inline constexpr Property Property::greenSaturation{StandardProperty::greenSaturation};
inline constexpr Property Property::xfadeToColor{StandardProperty::xfadeToColor};
inline constexpr Property Property::panAngle{StandardProperty::panAngle};
inline constexpr Property Property::tiltAngle{StandardProperty::tiltAngle};
inline constexpr Property Property::infinitePanMode{StandardProperty::infinitePanMode};
inline constexpr Property Property::infiniteTiltMode{StandardProperty::infiniteTiltMode};
inline constexpr Property Property::infinitePanSpeed{StandardProperty::infinitePanSpeed};
inline constexpr Property Property::infiniteTiltSpeed{StandardProperty::infiniteTiltSpeed};
inline constexpr Property Property::shutterState{StandardProperty::shutterState};
inline constexpr Property Property::strobeSpeed{StandardProperty::strobeSpeed};
inline constexpr Property Property::shutterPulseSpeed{StandardProperty::shutterPulseSpeed};
inline constexpr Property Property::color0{StandardProperty::color0};
inline constexpr Property Property::rainbowSpeed0{StandardProperty::rainbowSpeed0};
inline constexpr Property Property::color1{StandardProperty::color1};
inline constexpr Property Property::rainbowSpeed1{StandardProperty::rainbowSpeed1};
inline constexpr Property Property::color2{StandardProperty::color2};
inline constexpr Property Property::rainbowSpeed2{StandardProperty::rainbowSpeed2};
inline constexpr Property Property::speedMode{StandardProperty::speedMode};
inline constexpr Property Property::vectorSpeed{StandardProperty::vectorSpeed};
inline constexpr Property Property::gobo0{StandardProperty::gobo0};
inline constexpr Property Property::goboRotationMode0{StandardProperty::goboRotationMode0};
inline constexpr Property Property::goboShakeMode0{StandardProperty::goboShakeMode0};
inline constexpr Property Property::goboRotationSpeed0{StandardProperty::goboRotationSpeed0};
inline constexpr Property Property::goboAngle0{StandardProperty::goboAngle0};
inline constexpr Property Property::goboShakeSpeed0{StandardProperty::goboShakeSpeed0};
inline constexpr Property Property::goboCycleSpeed0{StandardProperty::goboCycleSpeed0};
inline constexpr Property Property::gobo1{StandardProperty::gobo1};
inline constexpr Property Property::goboRotationMode1{StandardProperty::goboRotationMode1};
inline constexpr Property Property::goboShakeMode1{StandardProperty::goboShakeMode1};
inline constexpr Property Property::goboRotationSpeed1{StandardProperty::goboRotationSpeed1};
inline constexpr Property Property::goboAngle1{StandardProperty::goboAngle1};
inline constexpr Property Property::goboShakeSpeed1{StandardProperty::goboShakeSpeed1};
inline constexpr Property Property::goboCycleSpeed1{StandardProperty::goboCycleSpeed1};
inline constexpr Property Property::gobo2{StandardProperty::gobo2};
inline constexpr Property Property::goboRotationMode2{StandardProperty::goboRotationMode2};
inline constexpr Property Property::goboShakeMode2{StandardProperty::goboShakeMode2};
inline constexpr Property Property::goboRotationSpeed2{StandardProperty::goboRotationSpeed2};
inline constexpr Property Property::goboAngle2{StandardProperty::goboAngle2};
inline constexpr Property Property::goboShakeSpeed2{StandardProperty::goboShakeSpeed2};
inline constexpr Property Property::goboCycleSpeed2{StandardProperty::goboCycleSpeed2};
inline constexpr Property Property::prismType0{StandardProperty::prismType0};
inline constexpr Property Property::prismRotationMode0{StandardProperty::prismRotationMode0};
inline constexpr Property Property::prismRotationSpeed0{StandardProperty::prismRotationSpeed0};
inline constexpr Property Property::prismAngle0{StandardProperty::prismAngle0};
inline constexpr Property Property::prismType1{StandardProperty::prismType1};
inline constexpr Property Property::prismRotationMode1{StandardProperty::prismRotationMode1};
inline constexpr Property Property::prismRotationSpeed1{StandardProperty::prismRotationSpeed1};
inline constexpr Property Property::prismAngle1{StandardProperty::prismAngle1};
inline constexpr Property Property::focus{StandardProperty::focus};
inline constexpr Property Property::zoomAngle{StandardProperty::zoomAngle};
inline constexpr Property Property::irisSize{StandardProperty::irisSize};
inline constexpr Property Property::frostState{StandardProperty::frostState};
inline constexpr Property Property::frostAmount{StandardProperty::frostAmount};
inline constexpr Property Property::frostPulseSpeed{StandardProperty::frostPulseSpeed};
inline constexpr Property Property::fogAmount{StandardProperty::fogAmount};
inline constexpr Property Property::lampState{StandardProperty::lampState};
inline constexpr Property Property::commandIndex{StandardProperty::commandIndex};

std::ostream& operator<<(std::ostream& stream, const Property& property);

}  // namespace tarnovel

// Maps keyed by property are written as keyed dictionaries: each key is the
// property's coding key text ("panAngle", "custom--..."); reading refuses a
// key that names no property (dataCorrupted). The definitions are in
// TarnovelBase/PropertyCoding.h, which code that codes such maps includes.
namespace tarnovel::platform {
template <class T>
struct CodingTraits;
template <class V, class C, class A>
struct CodingTraits<std::map<tarnovel::Property, V, C, A>>;
template <class V, class H, class E, class A>
struct CodingTraits<std::unordered_map<tarnovel::Property, V, H, E, A>>;
}  // namespace tarnovel::platform

template <>
struct std::hash<tarnovel::Property> {
  std::size_t operator()(const tarnovel::Property& property) const noexcept { return property.hashValue(); }
};
