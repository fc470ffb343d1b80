#pragma once

// Feature payloads: the complete value of one feature of one fixture (or of
// one beam group of a fixture). Presets, cues, live fixture states and
// overrides are made of them, one per defined feature. There is one record
// type per kind of feature; the three colour wheels share ColorWheelPayload,
// the three gobo wheels GoboWheelPayload, the two prism wheels
// PrismWheelPayload, and every custom feature uses CustomPayload.
//
// Every record satisfies the FeaturePayload concept: trivially copyable and
// fixed-size, holding no reference to anything outside itself (payload
// containers copy records byte for byte into buffers at fixed offsets and
// never destroy them one by one), with
//   - a type-level starting value `zero` (a default-made record equals it),
//   - exact equality,
//   - a keyed serialised form: an object with one key per field, the field's
//     name, written in field order; every key is required, unknown keys are
//     ignored; codes are 8-bit signed integers, prismType and commandIndex
//     64-bit signed integers, the other numbers doubles.
//
// Codes ("on", "shutterState", "speedMode", ...) hold the raw values of the
// feature-state enumerations of SharedEnumerations.h as plain integers. A
// decoded code is kept as read, whether or not its enumeration lists it
// (shutter state 7 stays 7); only a number outside −128...127 fails to
// decode. Nothing here clamps, rounds or validates a field: the feature specs
// and the user interface decide what a value means.
//
// Equality is exact, without tolerance, except for two rules that keep it an
// equivalence relation that hashing can follow: plus and minus zero are
// equal, and a NaN equals a NaN (so a payload always equals itself and a
// container never sees a NaN-holding payload as changed when it is not).
// Component colours compare as ComponentColor does (components quantised to
// multiples of 1/65535), colours as Color, gobos as Gobo. std::hash agrees.
//
// Sizes and alignments, which decide the slots of the payload layouts
// (record size rounded up to a multiple of 8):
//
//   record              size  align     record              size  align
//   OnOffPayload          1     1       PrismWheelPayload     32     8
//   IntensityPayload      8     8       FocusPayload           8     8
//   ColorPayload         96     8       ZoomPayload            8     8
//   ColorWheelPayload    96     8       IrisPayload            8     8
//   PanTiltPayload       40     8       FrostPayload          24     8
//   SpeedPayload         16     8       FogPayload             8     8
//   GoboWheelPayload     88     8       LampPayload            1     1
//   ShutterPayload       24     8       CommandPayload         8     8
//                                       CustomPayload         16     8
//
// All are standard-layout as well (checked below by static_assert).
//
// The generic side: FeaturePayloadKind names the seventeen types,
// payloadKind(feature) gives a feature's type, withPayloadType(feature,
// function) calls a generic function with it, and AnyFeaturePayload holds
// any payload by value; none of it allocates.

#include "TarnovelBase/Color.h"
#include "TarnovelBase/ComponentColor.h"
#include "TarnovelBase/CustomValue.h"
#include "TarnovelBase/ExtendedComponentColor.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/FixturePosition.h"
#include "TarnovelBase/Gobo.h"
#include "TarnovelBase/SharedEnumerations.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <type_traits>
#include <utility>
#include <variant>

namespace tarnovel::platform {
class Encoder;
class Decoder;
}  // namespace tarnovel::platform

namespace tarnovel {

namespace payload_detail {
// Exact equality of two doubles in which both zeros are equal and a NaN
// equals a NaN.
constexpr bool sameDouble(double a, double b) {
  return a == b || (a != a && b != b);
}
// Option indexes equal and option values equal by sameDouble.
constexpr bool sameCustomValue(const CustomValue& a, const CustomValue& b) {
  return a.optionIndex == b.optionIndex && sameDouble(a.optionValue, b.optionValue);
}
}  // namespace payload_detail

// ---- The seventeen payload records

// {"on": <code>}: an OnOffState raw value (0 off, 1 on).
struct OnOffPayload {
  std::int8_t on = 0;

  static const OnOffPayload zero;

  friend constexpr bool operator==(const OnOffPayload&, const OnOffPayload&) = default;
  void encode(platform::Encoder& encoder) const;
  static OnOffPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

// {"intensity": <double>}.
struct IntensityPayload {
  double intensity = 0;

  static const IntensityPayload zero;

  friend constexpr bool operator==(const IntensityPayload& a, const IntensityPayload& b) {
    return payload_detail::sameDouble(a.intensity, b.intensity);
  }
  void encode(platform::Encoder& encoder) const;
  static IntensityPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

// The colour of a multi-emitter fixture: the nine values of an
// ExtendedComponentColor, in the same order and with the same meanings.
// Serialised with "color" in ComponentColor's stored form (16 bits per
// component) and the eight doubles at full precision. The starting value is
// black with every level 0 and the crossfade 0 (unlike the extended colour's
// own default crossfade of 1).
struct ColorPayload {
  ComponentColor color = ComponentColor::black();
  double coolWhite = 0;
  double warmWhite = 0;
  double amber = 0;
  double lime = 0;
  double ultraviolet = 0;
  double colorTemperature = 0;
  double greenSaturation = 0;
  double xfadeToColor = 0;

  static const ColorPayload zero;

  // The nine values copied unchanged, and back.
  constexpr ExtendedComponentColor extendedComponentColor() const {
    return ExtendedComponentColor(color, coolWhite, warmWhite, amber, lime, ultraviolet, colorTemperature,
                                  greenSaturation, xfadeToColor);
  }
  constexpr void setExtendedComponentColor(const ExtendedComponentColor& extended) {
    color = extended.componentColor;
    coolWhite = extended.coolWhite;
    warmWhite = extended.warmWhite;
    amber = extended.amber;
    lime = extended.lime;
    ultraviolet = extended.ultraviolet;
    colorTemperature = extended.colorTemperature;
    greenSaturation = extended.greenSaturation;
    xfadeToColor = extended.xfadeToColor;
  }

  friend bool operator==(const ColorPayload& a, const ColorPayload& b);
  void encode(platform::Encoder& encoder) const;
  static ColorPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

// A colour wheel: any colour (dynamic colours and bare slot numbers
// included) in Color's keyed form, and the rainbow speed. Starts white.
struct ColorWheelPayload {
  Color color = Color::white();
  double rainbowSpeed = 0;

  static const ColorWheelPayload zero;

  friend bool operator==(const ColorWheelPayload& a, const ColorWheelPayload& b) {
    return a.color == b.color && payload_detail::sameDouble(a.rainbowSpeed, b.rainbowSpeed);
  }
  void encode(platform::Encoder& encoder) const;
  static ColorWheelPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

// Pan and tilt in radians, and the endless rotation of each axis: the modes
// are InfiniteMovementMode raw values.
struct PanTiltPayload {
  double panAngle = 0;
  double tiltAngle = 0;
  std::int8_t infinitePanMode = 0;
  std::int8_t infiniteTiltMode = 0;
  double infinitePanSpeed = 0;
  double infiniteTiltSpeed = 0;

  static const PanTiltPayload zero;

  // The two angles; setting them leaves the modes and speeds alone.
  constexpr FixturePosition position() const { return FixturePosition{panAngle, tiltAngle}; }
  constexpr void setPosition(const FixturePosition& position) {
    panAngle = position.panAngle;
    tiltAngle = position.tiltAngle;
  }

  friend constexpr bool operator==(const PanTiltPayload& a, const PanTiltPayload& b) {
    return payload_detail::sameDouble(a.panAngle, b.panAngle) &&
           payload_detail::sameDouble(a.tiltAngle, b.tiltAngle) && a.infinitePanMode == b.infinitePanMode &&
           a.infiniteTiltMode == b.infiniteTiltMode &&
           payload_detail::sameDouble(a.infinitePanSpeed, b.infinitePanSpeed) &&
           payload_detail::sameDouble(a.infiniteTiltSpeed, b.infiniteTiltSpeed);
  }
  void encode(platform::Encoder& encoder) const;
  static PanTiltPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

// speedMode: a SpeedMode raw value (vector is 1).
struct SpeedPayload {
  std::int8_t speedMode = 0;
  double vectorSpeed = 0;

  static const SpeedPayload zero;

  friend constexpr bool operator==(const SpeedPayload& a, const SpeedPayload& b) {
    return a.speedMode == b.speedMode && payload_detail::sameDouble(a.vectorSpeed, b.vectorSpeed);
  }
  void encode(platform::Encoder& encoder) const;
  static SpeedPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

// A gobo wheel: the gobo in Gobo's keyed form, GoboRotationMode and
// GoboShakeMode raw values, and four doubles. Starts (and is default-made)
// with the open gobo on wheel 0.
struct GoboWheelPayload {
  Gobo gobo = Gobo::open;
  std::int8_t goboRotationMode = 0;
  std::int8_t goboShakeMode = 0;
  double goboRotationSpeed = 0;
  double goboAngle = 0;
  double goboShakeSpeed = 0;
  double goboCycleSpeed = 0;

  static const GoboWheelPayload zero;

  friend constexpr bool operator==(const GoboWheelPayload& a, const GoboWheelPayload& b) {
    return a.gobo == b.gobo && a.goboRotationMode == b.goboRotationMode &&
           a.goboShakeMode == b.goboShakeMode &&
           payload_detail::sameDouble(a.goboRotationSpeed, b.goboRotationSpeed) &&
           payload_detail::sameDouble(a.goboAngle, b.goboAngle) &&
           payload_detail::sameDouble(a.goboShakeSpeed, b.goboShakeSpeed) &&
           payload_detail::sameDouble(a.goboCycleSpeed, b.goboCycleSpeed);
  }
  void encode(platform::Encoder& encoder) const;
  static GoboWheelPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

// shutterState: a ShutterState raw value.
struct ShutterPayload {
  std::int8_t shutterState = 0;
  double strobeSpeed = 0;
  double shutterPulseSpeed = 0;

  static const ShutterPayload zero;

  // What the shutter really shows: a strobe or sync strobe at a speed of
  // exactly 0 is open; anything else (a NaN speed included) is shutterState.
  constexpr std::int8_t effectiveShutterState() const {
    if ((shutterState == rawValue(ShutterState::strobe) ||
         shutterState == rawValue(ShutterState::syncStrobe)) &&
        strobeSpeed == 0)
      return rawValue(ShutterState::open);
    return shutterState;
  }

  friend constexpr bool operator==(const ShutterPayload& a, const ShutterPayload& b) {
    return a.shutterState == b.shutterState && payload_detail::sameDouble(a.strobeSpeed, b.strobeSpeed) &&
           payload_detail::sameDouble(a.shutterPulseSpeed, b.shutterPulseSpeed);
  }
  void encode(platform::Encoder& encoder) const;
  static ShutterPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

// prismType: a PrismType raw value, 64 bits wide (and so written);
// prismRotationMode: a PrismRotationMode raw value.
struct PrismWheelPayload {
  std::int64_t prismType = 0;
  std::int8_t prismRotationMode = 0;
  double prismRotationSpeed = 0;
  double prismAngle = 0;

  static const PrismWheelPayload zero;

  friend constexpr bool operator==(const PrismWheelPayload& a, const PrismWheelPayload& b) {
    return a.prismType == b.prismType && a.prismRotationMode == b.prismRotationMode &&
           payload_detail::sameDouble(a.prismRotationSpeed, b.prismRotationSpeed) &&
           payload_detail::sameDouble(a.prismAngle, b.prismAngle);
  }
  void encode(platform::Encoder& encoder) const;
  static PrismWheelPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

struct FocusPayload {
  double focus = 0;

  static const FocusPayload zero;

  friend constexpr bool operator==(const FocusPayload& a, const FocusPayload& b) {
    return payload_detail::sameDouble(a.focus, b.focus);
  }
  void encode(platform::Encoder& encoder) const;
  static FocusPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

struct ZoomPayload {
  double zoomAngle = 0;

  static const ZoomPayload zero;

  friend constexpr bool operator==(const ZoomPayload& a, const ZoomPayload& b) {
    return payload_detail::sameDouble(a.zoomAngle, b.zoomAngle);
  }
  void encode(platform::Encoder& encoder) const;
  static ZoomPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

struct IrisPayload {
  double irisSize = 0;

  static const IrisPayload zero;

  friend constexpr bool operator==(const IrisPayload& a, const IrisPayload& b) {
    return payload_detail::sameDouble(a.irisSize, b.irisSize);
  }
  void encode(platform::Encoder& encoder) const;
  static IrisPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

// frostState: a FrostState raw value.
struct FrostPayload {
  std::int8_t frostState = 0;
  double frostAmount = 0;
  double frostPulseSpeed = 0;

  static const FrostPayload zero;

  friend constexpr bool operator==(const FrostPayload& a, const FrostPayload& b) {
    return a.frostState == b.frostState && payload_detail::sameDouble(a.frostAmount, b.frostAmount) &&
           payload_detail::sameDouble(a.frostPulseSpeed, b.frostPulseSpeed);
  }
  void encode(platform::Encoder& encoder) const;
  static FrostPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

struct FogPayload {
  double fogAmount = 0;

  static const FogPayload zero;

  friend constexpr bool operator==(const FogPayload& a, const FogPayload& b) {
    return payload_detail::sameDouble(a.fogAmount, b.fogAmount);
  }
  void encode(platform::Encoder& encoder) const;
  static FogPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

// lampState: 1 lamp on, 0 lamp off (the OnOffState raw values).
struct LampPayload {
  std::int8_t lampState = 0;

  static const LampPayload zero;

  friend constexpr bool operator==(const LampPayload&, const LampPayload&) = default;
  void encode(platform::Encoder& encoder) const;
  static LampPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

// The index of the fixture command to send.
struct CommandPayload {
  std::int64_t commandIndex = 0;

  static const CommandPayload zero;

  friend constexpr bool operator==(const CommandPayload&, const CommandPayload&) = default;
  void encode(platform::Encoder& encoder) const;
  static CommandPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

// Any custom feature: {"value": [optionIndex, optionValue]}.
struct CustomPayload {
  CustomValue value = CustomValue::zero;

  static const CustomPayload zero;

  friend constexpr bool operator==(const CustomPayload& a, const CustomPayload& b) {
    return payload_detail::sameCustomValue(a.value, b.value);
  }
  void encode(platform::Encoder& encoder) const;
  static CustomPayload decode(platform::Decoder& decoder);
  std::size_t hashValue() const;
};

inline constexpr OnOffPayload OnOffPayload::zero{};
inline constexpr IntensityPayload IntensityPayload::zero{};
inline constexpr ColorPayload ColorPayload::zero{};
inline constexpr ColorWheelPayload ColorWheelPayload::zero{};
inline constexpr PanTiltPayload PanTiltPayload::zero{};
inline constexpr SpeedPayload SpeedPayload::zero{};
inline constexpr GoboWheelPayload GoboWheelPayload::zero{};
inline constexpr ShutterPayload ShutterPayload::zero{};
inline constexpr PrismWheelPayload PrismWheelPayload::zero{};
inline constexpr FocusPayload FocusPayload::zero{};
inline constexpr ZoomPayload ZoomPayload::zero{};
inline constexpr IrisPayload IrisPayload::zero{};
inline constexpr FrostPayload FrostPayload::zero{};
inline constexpr FogPayload FogPayload::zero{};
inline constexpr LampPayload LampPayload::zero{};
inline constexpr CommandPayload CommandPayload::zero{};
inline constexpr CustomPayload CustomPayload::zero{};

// For test messages and logs: the type's name and its fields.
std::ostream& operator<<(std::ostream& stream, const OnOffPayload& payload);
std::ostream& operator<<(std::ostream& stream, const IntensityPayload& payload);
std::ostream& operator<<(std::ostream& stream, const ColorPayload& payload);
std::ostream& operator<<(std::ostream& stream, const ColorWheelPayload& payload);
std::ostream& operator<<(std::ostream& stream, const PanTiltPayload& payload);
std::ostream& operator<<(std::ostream& stream, const SpeedPayload& payload);
std::ostream& operator<<(std::ostream& stream, const GoboWheelPayload& payload);
std::ostream& operator<<(std::ostream& stream, const ShutterPayload& payload);
std::ostream& operator<<(std::ostream& stream, const PrismWheelPayload& payload);
std::ostream& operator<<(std::ostream& stream, const FocusPayload& payload);
std::ostream& operator<<(std::ostream& stream, const ZoomPayload& payload);
std::ostream& operator<<(std::ostream& stream, const IrisPayload& payload);
std::ostream& operator<<(std::ostream& stream, const FrostPayload& payload);
std::ostream& operator<<(std::ostream& stream, const FogPayload& payload);
std::ostream& operator<<(std::ostream& stream, const LampPayload& payload);
std::ostream& operator<<(std::ostream& stream, const CommandPayload& payload);
std::ostream& operator<<(std::ostream& stream, const CustomPayload& payload);

// ---- Features and their payload types

// The seventeen payload types, in the order of AnyFeaturePayload's
// alternatives.
enum class FeaturePayloadKind : std::uint8_t {
  onOff,
  intensity,
  color,
  colorWheel,
  panTilt,
  speed,
  goboWheel,
  shutter,
  prismWheel,
  focus,
  zoom,
  iris,
  frost,
  fog,
  lamp,
  command,
  custom,
};

// Any payload, held by value (no allocation; trivially copyable).
using AnyFeaturePayload =
    std::variant<OnOffPayload, IntensityPayload, ColorPayload, ColorWheelPayload, PanTiltPayload,
                 SpeedPayload, GoboWheelPayload, ShutterPayload, PrismWheelPayload, FocusPayload, ZoomPayload,
                 IrisPayload, FrostPayload, FogPayload, LampPayload, CommandPayload, CustomPayload>;

inline constexpr std::size_t featurePayloadKindCount = std::variant_size_v<AnyFeaturePayload>;

namespace payload_detail {
[[noreturn]] void badStandardFeature(StandardFeature feature);

template <class P, std::size_t index = 0>
constexpr std::size_t alternativeIndex() {
  if constexpr (index == std::variant_size_v<AnyFeaturePayload>)
    return index;
  else if constexpr (std::is_same_v<P, std::variant_alternative_t<index, AnyFeaturePayload>>)
    return index;
  else
    return alternativeIndex<P, index + 1>();
}
}  // namespace payload_detail

// ---- The interface they share

// One of the seventeen records, with what every payload has: a plain byte
// form, exact equality, `zero` and the keyed serialised form.
// clang-format off
template <class P>
concept FeaturePayload =
    payload_detail::alternativeIndex<P>() < featurePayloadKindCount &&
    std::is_trivially_copyable_v<P> && std::is_trivially_destructible_v<P> && std::equality_comparable<P> &&
    requires(const P& payload, platform::Encoder& encoder, platform::Decoder& decoder) {
      { P::zero } -> std::convertible_to<const P&>;
      payload.encode(encoder);
      { P::decode(decoder) } -> std::same_as<P>;
      { payload.hashValue() } -> std::same_as<std::size_t>;
    };
// clang-format on

// The payload type of a kind, and the kind of a payload type.
template <FeaturePayloadKind kind>
using FeaturePayloadOfKind = std::variant_alternative_t<static_cast<std::size_t>(kind), AnyFeaturePayload>;

template <FeaturePayload P>
inline constexpr FeaturePayloadKind featurePayloadKindOf =
    static_cast<FeaturePayloadKind>(payload_detail::alternativeIndex<P>());

// The payload type of a standard feature. A value that is no standard
// feature (a raw value outside 1...21) is a programming error and stops the
// program.
constexpr FeaturePayloadKind payloadKind(StandardFeature feature) {
  using enum StandardFeature;
  switch (feature) {
    case onOff:
      return FeaturePayloadKind::onOff;
    case intensity:
      return FeaturePayloadKind::intensity;
    case color:
      return FeaturePayloadKind::color;
    case colorWheel0:
    case colorWheel1:
    case colorWheel2:
      return FeaturePayloadKind::colorWheel;
    case panTilt:
      return FeaturePayloadKind::panTilt;
    case speed:
      return FeaturePayloadKind::speed;
    case goboWheel0:
    case goboWheel1:
    case goboWheel2:
      return FeaturePayloadKind::goboWheel;
    case shutter:
      return FeaturePayloadKind::shutter;
    case prismWheel0:
    case prismWheel1:
      return FeaturePayloadKind::prismWheel;
    case focus:
      return FeaturePayloadKind::focus;
    case zoom:
      return FeaturePayloadKind::zoom;
    case iris:
      return FeaturePayloadKind::iris;
    case frost:
      return FeaturePayloadKind::frost;
    case fog:
      return FeaturePayloadKind::fog;
    case lamp:
      return FeaturePayloadKind::lamp;
    case command:
      return FeaturePayloadKind::command;
  }
  payload_detail::badStandardFeature(feature);
}

// Every custom feature has CustomPayload.
inline FeaturePayloadKind payloadKind(const Feature& feature) {
  return feature.isCustom() ? FeaturePayloadKind::custom : payloadKind(feature.standardFeature());
}

template <StandardFeature feature>
using StandardFeaturePayload = FeaturePayloadOfKind<payloadKind(feature)>;

// Whether P is the payload type of the feature.
template <FeaturePayload P>
bool isPayloadOf(const Feature& feature) {
  return payloadKind(feature) == featurePayloadKindOf<P>;
}

// Calls function(std::type_identity<P>{}) with the payload type P of the
// kind and returns what it returns (the same type for every P).
template <class Function>
constexpr decltype(auto) withPayloadType(FeaturePayloadKind kind, Function&& function) {
  switch (kind) {
    case FeaturePayloadKind::onOff:
      return function(std::type_identity<OnOffPayload>{});
    case FeaturePayloadKind::intensity:
      return function(std::type_identity<IntensityPayload>{});
    case FeaturePayloadKind::color:
      return function(std::type_identity<ColorPayload>{});
    case FeaturePayloadKind::colorWheel:
      return function(std::type_identity<ColorWheelPayload>{});
    case FeaturePayloadKind::panTilt:
      return function(std::type_identity<PanTiltPayload>{});
    case FeaturePayloadKind::speed:
      return function(std::type_identity<SpeedPayload>{});
    case FeaturePayloadKind::goboWheel:
      return function(std::type_identity<GoboWheelPayload>{});
    case FeaturePayloadKind::shutter:
      return function(std::type_identity<ShutterPayload>{});
    case FeaturePayloadKind::prismWheel:
      return function(std::type_identity<PrismWheelPayload>{});
    case FeaturePayloadKind::focus:
      return function(std::type_identity<FocusPayload>{});
    case FeaturePayloadKind::zoom:
      return function(std::type_identity<ZoomPayload>{});
    case FeaturePayloadKind::iris:
      return function(std::type_identity<IrisPayload>{});
    case FeaturePayloadKind::frost:
      return function(std::type_identity<FrostPayload>{});
    case FeaturePayloadKind::fog:
      return function(std::type_identity<FogPayload>{});
    case FeaturePayloadKind::lamp:
      return function(std::type_identity<LampPayload>{});
    case FeaturePayloadKind::command:
      return function(std::type_identity<CommandPayload>{});
    case FeaturePayloadKind::custom:
      break;
  }
  return function(std::type_identity<CustomPayload>{});
}

template <class Function>
decltype(auto) withPayloadType(const Feature& feature, Function&& function) {
  return withPayloadType(payloadKind(feature), std::forward<Function>(function));
}

// The starting value of the feature's payload type.
AnyFeaturePayload zeroPayload(const Feature& feature);
constexpr FeaturePayloadKind payloadKind(const AnyFeaturePayload& payload) {
  return static_cast<FeaturePayloadKind>(payload.index());
}

// The keyed serialised form of whichever payload is held (the payload's own
// form, without a tag), and a payload of the feature's type read from one;
// the feature decides the type, so a form of another type fails as that
// type's decoding fails.
void encodeFeaturePayload(platform::Encoder& encoder, const AnyFeaturePayload& payload);
AnyFeaturePayload decodeFeaturePayload(platform::Decoder& decoder, const Feature& feature);

// ---- Checks of the byte form

static_assert(FeaturePayload<OnOffPayload>);
static_assert(FeaturePayload<IntensityPayload>);
static_assert(FeaturePayload<ColorPayload>);
static_assert(FeaturePayload<ColorWheelPayload>);
static_assert(FeaturePayload<PanTiltPayload>);
static_assert(FeaturePayload<SpeedPayload>);
static_assert(FeaturePayload<GoboWheelPayload>);
static_assert(FeaturePayload<ShutterPayload>);
static_assert(FeaturePayload<PrismWheelPayload>);
static_assert(FeaturePayload<FocusPayload>);
static_assert(FeaturePayload<ZoomPayload>);
static_assert(FeaturePayload<IrisPayload>);
static_assert(FeaturePayload<FrostPayload>);
static_assert(FeaturePayload<FogPayload>);
static_assert(FeaturePayload<LampPayload>);
static_assert(FeaturePayload<CommandPayload>);
static_assert(FeaturePayload<CustomPayload>);
static_assert(std::is_trivially_copyable_v<AnyFeaturePayload>);

namespace payload_detail {
template <class P, std::size_t size, std::size_t alignment>
constexpr bool hasByteForm() {
  return std::is_standard_layout_v<P> && sizeof(P) == size && alignof(P) == alignment;
}
}  // namespace payload_detail
static_assert(payload_detail::hasByteForm<OnOffPayload, 1, 1>());
static_assert(payload_detail::hasByteForm<IntensityPayload, 8, 8>());
static_assert(payload_detail::hasByteForm<ColorPayload, 96, 8>());
static_assert(payload_detail::hasByteForm<ColorWheelPayload, 96, 8>());
static_assert(payload_detail::hasByteForm<PanTiltPayload, 40, 8>());
static_assert(payload_detail::hasByteForm<SpeedPayload, 16, 8>());
static_assert(payload_detail::hasByteForm<GoboWheelPayload, 88, 8>());
static_assert(payload_detail::hasByteForm<ShutterPayload, 24, 8>());
static_assert(payload_detail::hasByteForm<PrismWheelPayload, 32, 8>());
static_assert(payload_detail::hasByteForm<FocusPayload, 8, 8>());
static_assert(payload_detail::hasByteForm<ZoomPayload, 8, 8>());
static_assert(payload_detail::hasByteForm<IrisPayload, 8, 8>());
static_assert(payload_detail::hasByteForm<FrostPayload, 24, 8>());
static_assert(payload_detail::hasByteForm<FogPayload, 8, 8>());
static_assert(payload_detail::hasByteForm<LampPayload, 1, 1>());
static_assert(payload_detail::hasByteForm<CommandPayload, 8, 8>());
static_assert(payload_detail::hasByteForm<CustomPayload, 16, 8>());

}  // namespace tarnovel

// Hashes that agree with payload equality.
template <tarnovel::FeaturePayload P>
struct std::hash<P> {
  std::size_t operator()(const P& payload) const noexcept { return payload.hashValue(); }
};
