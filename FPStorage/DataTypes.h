#pragma once

// Payload values as the stores see them when they do not know a payload's
// type at compile time: they archive documents property by property, copy
// single properties between payloads and apply property changes that come
// in as plain values.
//
// Property values. A property's value has one of seven types (PconValueType,
// fixed per property by sessionPropertyValueType; custom properties always
// hold a CustomValue). AnyPconValue holds any of them by value. Each type
// has a default value (pconDefaultValue), its own structured form
// (encodePconValue / decodePconValue) and a form in keyed archives:
//
//   type            default            archived under the key as
//   int8            0                  an integer; read back: none when outside -128 ... 127
//   int64           0                  an integer
//   double          0.0                a double (NaN and infinities kept)
//   ComponentColor  RGB black          a ZQComponentColor (RGB, HSB or CMY)
//   Color           RGB white          its ZQColor, or the named colour "white" when it has none
//   Gobo            the open gobo      a ZQGobo
//   CustomValue     index 0, value 0   a ZQCustomValue
//
// Reading the four object types gives none for a missing key, an object of
// another class, or one that does not convert (an unknown gel, a gobo whose
// wheel index does not fit 8 bits, ...); the caller decides what none means
// (the old-format readers take the type's default). A number read for an
// 8-bit property that does not fit gives none and a warning in the log.
// Anything else that is wrong (a text where a number belongs, a damaged
// archive) is the unarchiver's decoding error, raised to the enclosing read.
//
// Payload properties. valueForProperty and setValueForProperty reach one
// field of a payload by a property identifier of either kind (Property or
// SessionProperty). A payload type answers only its own properties:
// every other standard property, and every custom one, is unexpectedProperty.
// Wheel payloads do not know their wheel and answer the properties of every
// wheel (a ColorWheelPayload answers color0, color1 and color2 alike);
// CustomPayload answers every custom property and no standard one. Setting a
// value of another type than the property's is a programming error that
// stops the program.
//
//   PconResult<AnyPconValue> pan = valueForProperty(panTilt, Property::panAngle);   // holds a double
//   setValueForProperty(panTilt, SessionProperty::standard(StandardProperty::infinitePanMode),
//   AnyPconValue(std::int8_t{1}));
//
// The archived form of a whole payload (encodePayloadProperties) is its
// properties in Feature::properties order, each under its text
// ("panAngle", "gobo1", or a custom feature's identifier).

#include "FPStorage/PayloadBytes.h"
#include "FPStorage/PconError.h"
#include "FPStorage/SessionFeature.h"
#include "TarnovelBase/Color.h"
#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/CustomValue.h"
#include "TarnovelBase/FeaturePayload.h"
#include "TarnovelBase/Gobo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace tarnovel::platform {
class Encoder;
class Decoder;
class KeyedArchiver;
class KeyedUnarchiver;
}  // namespace tarnovel::platform

namespace tarnovel {

// ---- Property values

// The alternatives follow PconValueType.
using AnyPconValue =
    std::variant<std::int8_t, std::int64_t, double, ComponentColor, Color, Gobo, CustomValue>;

template <class T>
concept PconValue = std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::int64_t> ||
    std::is_same_v<T, double> || std::is_same_v<T, ComponentColor> || std::is_same_v<T, Color> ||
    std::is_same_v<T, Gobo> || std::is_same_v<T, CustomValue>;

namespace pcon_value_detail {
template <class T, std::size_t index = 0>
constexpr std::size_t alternativeIndex() {
  if constexpr (std::is_same_v<T, std::variant_alternative_t<index, AnyPconValue>>)
    return index;
  else
    return alternativeIndex<T, index + 1>();
}
}  // namespace pcon_value_detail

template <PconValue T>
inline constexpr PconValueType pconValueTypeOf =
    static_cast<PconValueType>(pcon_value_detail::alternativeIndex<T>());

constexpr PconValueType valueType(const AnyPconValue& value) {
  return static_cast<PconValueType>(value.index());
}

// The default value of a type.
template <PconValue T>
constexpr T pconDefaultValue() {
  if constexpr (std::is_same_v<T, ComponentColor>)
    return ComponentColor::black();
  else if constexpr (std::is_same_v<T, Color>)
    return Color::white();
  else if constexpr (std::is_same_v<T, Gobo>)
    return Gobo::open;
  else if constexpr (std::is_same_v<T, CustomValue>)
    return CustomValue::zero;
  else
    return T{0};
}
AnyPconValue pconDefaultValue(PconValueType type);

// The value's text form: the number, or the value type's own description.
std::string description(const AnyPconValue& value);

// The structured form: the value type's own (plain numbers for the three
// numeric types); decoding takes the type from the caller.
void encodePconValue(platform::Encoder& encoder, const AnyPconValue& value);
AnyPconValue decodePconValue(platform::Decoder& decoder, PconValueType type);

// The keyed-archive form (see the table above). Only inside an encoder's
// encodeWithCoder / a reader's KeyedUnarchiver::read, as every coder call.
void encodeForKey(const AnyPconValue& value, platform::KeyedArchiver& archiver, std::string_view key);
std::optional<AnyPconValue> decodeForKey(PconValueType type, platform::KeyedUnarchiver& unarchiver,
                                         std::string_view key);

template <PconValue T>
void encodeForKey(const T& value, platform::KeyedArchiver& archiver, std::string_view key) {
  encodeForKey(AnyPconValue(std::in_place_type<T>, value), archiver, key);
}
template <PconValue T>
std::optional<T> decodeForKey(platform::KeyedUnarchiver& unarchiver, std::string_view key) {
  std::optional<AnyPconValue> value = decodeForKey(pconValueTypeOf<T>, unarchiver, key);
  if (!value) return std::nullopt;
  return std::get<T>(*value);
}

// ---- Payload properties

namespace pcon_value_detail {

// A field of a payload, by its value type.
using FieldPointer =
    std::variant<std::int8_t*, std::int64_t*, double*, ComponentColor*, Color*, Gobo*, CustomValue*>;

// The field of a standard property in each payload type other than
// CustomPayload; none when the type has no such property.
std::optional<FieldPointer> standardField(OnOffPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(IntensityPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(ColorPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(ColorWheelPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(PanTiltPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(SpeedPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(GoboWheelPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(ShutterPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(PrismWheelPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(FocusPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(ZoomPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(IrisPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(FrostPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(FogPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(LampPayload& payload, StandardProperty property);
std::optional<FieldPointer> standardField(CommandPayload& payload, StandardProperty property);

template <FeaturePayload P, PconProperty Prop>
std::optional<FieldPointer> field(P& payload, const Prop& property) {
  const bool isCustom = PconPropertyTraits<Prop>::isCustom(property);
  if constexpr (std::is_same_v<P, CustomPayload>) {
    if (isCustom) return FieldPointer(&payload.value);
    return std::nullopt;
  } else {
    if (isCustom) return std::nullopt;
    return standardField(payload, PconPropertyTraits<Prop>::standardProperty(property));
  }
}

[[noreturn]] void wrongValueType(PconValueType given, PconValueType expected, const std::string& property);

}  // namespace pcon_value_detail

// The property's value, holding the property's value type; unexpectedProperty
// when the payload type has no such property.
template <FeaturePayload P, PconProperty Prop>
PconResult<AnyPconValue> valueForProperty(const P& payload, const Prop& property) {
  std::optional<pcon_value_detail::FieldPointer> field =
      pcon_value_detail::field(const_cast<P&>(payload), property);
  if (!field) return std::unexpected(PconError::unexpectedProperty(property));
  return std::visit([]<class T>(const T* pointer) { return AnyPconValue(std::in_place_type<T>, *pointer); },
                    *field);
}

// Sets the property's field to the value; unexpectedProperty (the payload
// unchanged) when the payload type has no such property. A value of another
// type than the property's stops the program.
template <FeaturePayload P, PconProperty Prop>
PconResult<void> setValueForProperty(P& payload, const Prop& property, const AnyPconValue& value) {
  std::optional<pcon_value_detail::FieldPointer> field = pcon_value_detail::field(payload, property);
  if (!field) return std::unexpected(PconError::unexpectedProperty(property));
  if (field->index() != value.index())
    pcon_value_detail::wrongValueType(valueType(value), static_cast<PconValueType>(field->index()),
                                      PconPropertyTraits<Prop>::description(property));
  std::visit([&value]<class T>(T* pointer) { *pointer = std::get<T>(value); }, *field);
  return {};
}

// The same on a payload of any type.
template <PconProperty Prop>
PconResult<AnyPconValue> valueForProperty(const AnyFeaturePayload& payload, const Prop& property) {
  return std::visit([&property](const auto& typed) { return valueForProperty(typed, property); }, payload);
}
template <PconProperty Prop>
PconResult<void> setValueForProperty(AnyFeaturePayload& payload, const Prop& property,
                                     const AnyPconValue& value) {
  return std::visit([&](auto& typed) { return setValueForProperty(typed, property, value); }, payload);
}

// ---- The archived form of a payload

// Archives each property of the feature (Feature::properties order) under its
// text. A payload whose type is not the feature's stops the program.
void encodePayloadProperties(const AnyFeaturePayload& payload, const Feature& feature,
                             platform::KeyedArchiver& archiver);
// Reads each property of the feature back into the payload; a property that
// reads as none gets its value type's default. Decoding errors are raised to
// the enclosing read.
void decodePayloadProperties(AnyFeaturePayload& payload, const Feature& feature,
                             platform::KeyedUnarchiver& unarchiver);

// ---- Undo

// The name of the undo action of a change of the feature's payload: a
// standard feature's display name ("Colour Wheel 2"), or the text of
// "UndoAction-FixturePropertyChange" for every custom feature. The name of
// the last feature asked is remembered (one entry, shared by all threads
// under a lock), since one change handler asks for the same feature many
// times in a row.
std::string undoActionNameForFeature(const Feature& feature);

namespace undo_action_name_detail {
// How many names have been computed rather than remembered (for tests).
std::uint64_t computationCount();
}  // namespace undo_action_name_detail

}  // namespace tarnovel
