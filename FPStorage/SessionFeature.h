#pragma once

// The two ways the payload engine names features and properties.
//
// - Feature and Property (TarnovelBase) are document-wide names: a standard
//   feature, or a custom feature with its identifier text. Stored looks (the
//   persistent, legacy and temporary stores) key their payloads by them.
// - SessionFeature and SessionProperty are one byte each and mean something
//   only together with one fixture spec of one output or mixing session. The
//   live fixture states and the mixing-session containers key their payloads
//   by them, so that the per-frame paths compare and hash plain bytes and
//   never touch identifier text.
//
// The byte of a SessionFeature:
//   0          no feature (never made here; converts to none)
//   1 ... 21   standard feature: the StandardFeature raw value
//   128 ... 167  custom feature with cfIndex = byte - 128 (0 ... 39), the
//              position of its custom spec in the fixture spec's list
//   anything else is invalid
// A SessionProperty is laid out alike without the offset of one: 0 ... 65
// are the StandardProperty raw values, 128 + cfIndex is the one property of
// that custom feature.
//
// Both kinds order by their byte, so standard features (in StandardFeature
// order) come before custom ones (in cfIndex order). Feature orders custom
// features by identifier instead; a layout converted from one kind to the
// other is sorted again (PconNodeLayout).
//
// Layouts, storages and errors are generic over the identifier kind. The
// traits below give what they need of each kind; the concepts name the
// requirements:
//   PconFeature F      ordered, hashable, with a debug text and a payload
//                      type (PconFeatureTraits<F>::payloadType)
//   PconProperty P     ordered, hashable, custom or standard
//   BaseFPCFeature F   a PconFeature that converts from either kind with a
//                      fixture spec (PconFeatureTraits<F>::initFromFeature,
//                      ::initFromSessionFeature)

#include "TarnovelBase/Feature.h"
#include "TarnovelBase/FeaturePayload.h"
#include "TarnovelBase/Property.h"

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

class FixtureSpec;

// ---- Session features

class SessionFeature {
 public:
  static constexpr std::uint8_t customBit = 0x80;

  // The byte 0: no feature. Only for arrays and placeholders.
  constexpr SessionFeature() = default;
  // Any byte; an invalid one is caught where it is asked for its meaning.
  constexpr explicit SessionFeature(std::uint8_t raw) : _raw(raw) {}

  static constexpr SessionFeature standard(StandardFeature feature) {
    return SessionFeature(tarnovel::rawValue(feature));
  }
  // A cfIndex of 40 or more stops the program (a fixture has at most 40
  // custom features).
  static SessionFeature custom(std::size_t cfIndex);

  // A standard feature gives its raw value without asking the spec. A custom
  // feature gives 128 + its cfIndex, or none when the spec has no custom
  // feature with that identifier. A spec whose custom feature reports a
  // feature index of 22, 23 or above 63 stops the program.
  static std::optional<SessionFeature> initFromFeature(const Feature& feature,
                                                       const FixtureSpec& fixtureSpec);

  // The feature of a feature-mask bit (1 ... 21 standard, 24 ... 63 custom),
  // and back; other bits give none.
  static constexpr std::optional<SessionFeature> initFromFeatureMaskBit(std::uint8_t bit) {
    if (bit >= 1 && bit < standardFeatureTableSize) return SessionFeature(bit);
    if (bit >= firstCustomFeatureSlot && bit < firstCustomFeatureSlot + maximumCustomFeatureCount)
      return SessionFeature(static_cast<std::uint8_t>(customBit + (bit - firstCustomFeatureSlot)));
    return std::nullopt;
  }
  // The standard raw value, or 24 + cfIndex (64 and above for an invalid
  // custom byte, which no mask holds).
  constexpr std::uint8_t featureMaskBit() const {
    return isCustom() ? static_cast<std::uint8_t>(firstCustomFeatureSlot + cfIndex()) : _raw;
  }

  constexpr std::uint8_t rawValue() const { return _raw; }
  constexpr bool isCustom() const { return (_raw & customBit) != 0; }
  // The standard feature index (1 ... 21 for a valid standard feature).
  // Meaningful only when isCustom() is false.
  constexpr std::uint8_t standardFeatureIndex() const { return _raw; }
  // Meaningful only when isCustom() is true.
  constexpr std::size_t cfIndex() const { return static_cast<std::size_t>(_raw & ~customBit); }
  // The standard feature of the bytes 1 ... 21; none for 0, 22 ... 127 and
  // every custom byte.
  constexpr std::optional<StandardFeature> standardFeature() const {
    if (_raw >= 1 && _raw < standardFeatureTableSize) return static_cast<StandardFeature>(_raw);
    return std::nullopt;
  }

  // "[SessionFeature 3 (Color)]", "[SessionFeature 130 (cfIndex=2)]". A
  // standard byte outside 1 ... 21 has no text and stops the program.
  std::string description() const;

  friend constexpr bool operator==(SessionFeature, SessionFeature) = default;
  friend constexpr std::strong_ordering operator<=>(SessionFeature, SessionFeature) = default;

 private:
  std::uint8_t _raw = 0;
};

// The Feature of a session feature: a custom byte gives the custom feature
// whose spec sits at its cfIndex (an index beyond the spec's list stops the
// program); 1 ... 21 give the standard feature; 0 and 22 ... 127 give none.
std::optional<Feature> initFromSessionFeature(SessionFeature sessionFeature, const FixtureSpec& fixtureSpec);

// The payload type of a feature: CustomPayload for a custom feature, else the
// standard feature's. For a session feature, a standard byte outside 1 ... 21
// stops the program ("Invalid standardFeatureIndex.").
inline FeaturePayloadKind featurePayloadType(const Feature& feature) {
  return payloadKind(feature);
}
FeaturePayloadKind sessionFeaturePayloadType(SessionFeature feature);

std::ostream& operator<<(std::ostream& stream, SessionFeature feature);

// ---- Session properties

class SessionProperty {
 public:
  static constexpr std::uint8_t customBit = 0x80;

  constexpr SessionProperty() = default;
  constexpr explicit SessionProperty(std::uint8_t raw) : _raw(raw) {}

  static constexpr SessionProperty standard(StandardProperty property) {
    return SessionProperty(tarnovel::rawValue(property));
  }
  // A cfIndex of 40 or more stops the program.
  static SessionProperty custom(std::size_t cfIndex);

  constexpr std::uint8_t rawValue() const { return _raw; }
  constexpr bool isCustom() const { return (_raw & customBit) != 0; }
  // Asking a custom property, or a byte above 65, stops the program.
  StandardProperty standardProperty() const;
  // Meaningful only when isCustom() is true.
  constexpr std::size_t cfIndex() const { return static_cast<std::size_t>(_raw & ~customBit); }

  // "[SessionProperty 1 (intensity)]", "[SessionProperty 128 (cfIndex=0)]". A
  // standard byte above 65 stops the program.
  std::string description() const;

  friend constexpr bool operator==(SessionProperty, SessionProperty) = default;
  friend constexpr std::strong_ordering operator<=>(SessionProperty, SessionProperty) = default;

 private:
  std::uint8_t _raw = 0;
};

std::ostream& operator<<(std::ostream& stream, SessionProperty property);

}  // namespace tarnovel

template <>
struct std::hash<tarnovel::SessionFeature> {
  std::size_t operator()(tarnovel::SessionFeature feature) const noexcept { return feature.rawValue(); }
};

template <>
struct std::hash<tarnovel::SessionProperty> {
  std::size_t operator()(tarnovel::SessionProperty property) const noexcept { return property.rawValue(); }
};

namespace tarnovel {

// ---- Value types of properties

// The seven types a property's value can have; the order is that of
// AnyPconValue's alternatives (DataTypes.h).
enum class PconValueType : std::uint8_t {
  int8,            // std::int8_t: codes and states
  int64,           // std::int64_t: prismType, commandIndex
  float64,         // double: every other number
  componentColor,  // ComponentColor: color
  color,           // Color: color0 ... color2
  gobo,            // Gobo: gobo0 ... gobo2
  customValue,     // CustomValue: every custom property
};

// "int8", "int64", "double", "ComponentColor", "Color", "Gobo", "CustomValue".
std::string_view stringValue(PconValueType type);

// The value type of a standard property. Custom properties always hold a
// CustomValue; callers choose that themselves. A value outside the 66
// standard properties stops the program.
PconValueType sessionPropertyValueType(StandardProperty property);

// ---- What layouts and storages need of an identifier kind

template <class F>
struct PconFeatureTraits;

template <class P>
struct PconPropertyTraits;

template <>
struct PconFeatureTraits<Feature> {
  using Property = tarnovel::Property;
  static constexpr std::string_view typeName = "Feature";
  static FeaturePayloadKind payloadType(const Feature& feature) { return featurePayloadType(feature); }
  // The feature's text: its standard name or custom identifier.
  static std::string description(const Feature& feature) { return feature.stringValue(); }
  static std::optional<Feature> initFromFeature(const Feature& feature, const FixtureSpec&) {
    return feature;
  }
  static std::optional<Feature> initFromSessionFeature(SessionFeature feature,
                                                       const FixtureSpec& fixtureSpec) {
    return tarnovel::initFromSessionFeature(feature, fixtureSpec);
  }
};

template <>
struct PconFeatureTraits<SessionFeature> {
  using Property = SessionProperty;
  static constexpr std::string_view typeName = "SessionFeature";
  static FeaturePayloadKind payloadType(SessionFeature feature) { return sessionFeaturePayloadType(feature); }
  static std::string description(SessionFeature feature) { return feature.description(); }
  static std::optional<SessionFeature> initFromFeature(const Feature& feature,
                                                       const FixtureSpec& fixtureSpec) {
    return SessionFeature::initFromFeature(feature, fixtureSpec);
  }
  static std::optional<SessionFeature> initFromSessionFeature(SessionFeature feature, const FixtureSpec&) {
    return feature;
  }
};

template <>
struct PconPropertyTraits<Property> {
  static constexpr std::string_view typeName = "Property";
  static bool isCustom(const Property& property) { return property.isCustom(); }
  // Asking a custom property stops the program.
  static StandardProperty standardProperty(const Property& property);
  static std::string description(const Property& property) { return property.stringValue(); }
};

template <>
struct PconPropertyTraits<SessionProperty> {
  static constexpr std::string_view typeName = "SessionProperty";
  static bool isCustom(SessionProperty property) { return property.isCustom(); }
  static StandardProperty standardProperty(SessionProperty property) { return property.standardProperty(); }
  static std::string description(SessionProperty property) { return property.description(); }
};

template <class P>
concept PconProperty = std::totally_ordered<P> && std::copy_constructible<P> && requires(const P& property) {
  { std::hash<P>{}(property) } -> std::convertible_to<std::size_t>;
  { PconPropertyTraits<P>::isCustom(property) } -> std::same_as<bool>;
  { PconPropertyTraits<P>::standardProperty(property) } -> std::same_as<StandardProperty>;
  { PconPropertyTraits<P>::description(property) } -> std::same_as<std::string>;
};

template <class F>
concept PconFeature = std::totally_ordered<F> && std::copy_constructible<F> && requires(const F& feature) {
  typename PconFeatureTraits<F>::Property;
  requires PconProperty<typename PconFeatureTraits<F>::Property>;
  { std::hash<F>{}(feature) } -> std::convertible_to<std::size_t>;
  { PconFeatureTraits<F>::payloadType(feature) } -> std::same_as<FeaturePayloadKind>;
  { PconFeatureTraits<F>::description(feature) } -> std::same_as<std::string>;
};

// Both property kinds are base properties; the name marks the pairing.
template <class P>
concept BaseFPCProperty = PconProperty<P>;

template <class F>
concept BaseFPCFeature = PconFeature<F> && BaseFPCProperty<typename PconFeatureTraits<F>::Property> &&
    requires(const Feature& feature, SessionFeature sessionFeature, const FixtureSpec& fixtureSpec) {
  { PconFeatureTraits<F>::initFromFeature(feature, fixtureSpec) } -> std::same_as<std::optional<F>>;
  {
    PconFeatureTraits<F>::initFromSessionFeature(sessionFeature, fixtureSpec)
    } -> std::same_as<std::optional<F>>;
};

// Shorthands for generic code.
template <PconFeature F>
FeaturePayloadKind pconPayloadType(const F& feature) {
  return PconFeatureTraits<F>::payloadType(feature);
}
template <PconFeature F>
std::string pconDescription(const F& feature) {
  return PconFeatureTraits<F>::description(feature);
}
template <PconProperty P>
requires(!PconFeature<P>) std::string pconDescription(const P& property) {
  return PconPropertyTraits<P>::description(property);
}

static_assert(BaseFPCFeature<Feature>);
static_assert(BaseFPCFeature<SessionFeature>);

}  // namespace tarnovel
