#include "FPStorage/DataTypes.h"

#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/dispatch/Locks.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"

#include <fmt/core.h>

#include <atomic>
#include <limits>
#include <mutex>

namespace tarnovel {

// ---- Property values

AnyPconValue pconDefaultValue(PconValueType type) {
  switch (type) {
    case PconValueType::int8:
      return pconDefaultValue<std::int8_t>();
    case PconValueType::int64:
      return pconDefaultValue<std::int64_t>();
    case PconValueType::float64:
      return pconDefaultValue<double>();
    case PconValueType::componentColor:
      return pconDefaultValue<ComponentColor>();
    case PconValueType::color:
      return pconDefaultValue<Color>();
    case PconValueType::gobo:
      return pconDefaultValue<Gobo>();
    case PconValueType::customValue:
      break;
  }
  return pconDefaultValue<CustomValue>();
}

std::string description(const AnyPconValue& value) {
  return std::visit(
      []<class T>(const T& typed) -> std::string {
        if constexpr (std::is_same_v<T, std::int8_t>)
          return std::to_string(int{typed});
        else if constexpr (std::is_same_v<T, std::int64_t>)
          return std::to_string(typed);
        else if constexpr (std::is_same_v<T, double>)
          return fmt::format("{}", typed);
        else
          return typed.description();
      },
      value);
}

void encodePconValue(platform::Encoder& encoder, const AnyPconValue& value) {
  std::visit([&encoder](const auto& typed) { encoder.singleValueContainer().encode(typed); }, value);
}

AnyPconValue decodePconValue(platform::Decoder& decoder, PconValueType type) {
  auto decode = [&decoder]<class T>(std::type_identity<T>) {
    return AnyPconValue(std::in_place_type<T>, decoder.singleValueContainer().decode<T>());
  };
  switch (type) {
    case PconValueType::int8:
      return decode(std::type_identity<std::int8_t>{});
    case PconValueType::int64:
      return decode(std::type_identity<std::int64_t>{});
    case PconValueType::float64:
      return decode(std::type_identity<double>{});
    case PconValueType::componentColor:
      return decode(std::type_identity<ComponentColor>{});
    case PconValueType::color:
      return decode(std::type_identity<Color>{});
    case PconValueType::gobo:
      return decode(std::type_identity<Gobo>{});
    case PconValueType::customValue:
      break;
  }
  return decode(std::type_identity<CustomValue>{});
}

void encodeForKey(const AnyPconValue& value, platform::KeyedArchiver& archiver, std::string_view key) {
  std::visit(
      [&]<class T>(const T& typed) {
        if constexpr (std::is_same_v<T, std::int8_t> || std::is_same_v<T, std::int64_t>) {
          archiver.encodeInt64(typed, key);
        } else if constexpr (std::is_same_v<T, double>) {
          archiver.encodeDouble(typed, key);
        } else if constexpr (std::is_same_v<T, ComponentColor>) {
          archiver.encodeObject(typed.makeZQColor(), key);
        } else if constexpr (std::is_same_v<T, Color>) {
          // A colour without an archived counterpart (a gel the gel table
          // does not know) is stored as white, so that the key is never nil.
          std::shared_ptr<const ZQColor> object = typed.makeZQColor();
          if (!object) object = ZQColor::colorNamed("white");
          archiver.encodeObject(object, key);
        } else if constexpr (std::is_same_v<T, Gobo>) {
          archiver.encodeObject(typed.makeZQGobo(), key);
        } else {
          archiver.encodeObject(typed.makeZQCustomValue(), key);
        }
      },
      value);
}

namespace {

// The object under the key when it is of the allowed class; a missing key,
// nil and an object of any other kind read as none.
template <class T>
std::shared_ptr<T> decodeObjectOrNone(platform::KeyedUnarchiver& unarchiver, std::string_view key,
                                      platform::AllowedClass allowed) {
  return std::dynamic_pointer_cast<T>(
      unarchiver.decodeObject(key, platform::AllowedClasses{allowed}, platform::OnRefusal::readAsMissing));
}

}  // namespace

std::optional<AnyPconValue> decodeForKey(PconValueType type, platform::KeyedUnarchiver& unarchiver,
                                         std::string_view key) {
  switch (type) {
    case PconValueType::int8: {
      const std::int64_t value = unarchiver.decodeInt64(key);
      if (value < std::numeric_limits<std::int8_t>::min() ||
          value > std::numeric_limits<std::int8_t>::max()) {
        platform::Logger::main().error(
            "*** WARNING: The value {} stored under \"{}\" does not fit an 8-bit property; it is not used.",
            value, key);
        return std::nullopt;
      }
      return AnyPconValue(std::in_place_type<std::int8_t>, static_cast<std::int8_t>(value));
    }
    case PconValueType::int64:
      return AnyPconValue(std::in_place_type<std::int64_t>, unarchiver.decodeInt64(key));
    case PconValueType::float64:
      return AnyPconValue(std::in_place_type<double>, unarchiver.decodeDouble(key));
    case PconValueType::componentColor: {
      auto object = decodeObjectOrNone<ZQColor>(unarchiver, key, platform::classOf<ZQColor>());
      const auto* component = dynamic_cast<const ZQComponentColor*>(object.get());
      if (component == nullptr) return std::nullopt;
      if (std::optional<ComponentColor> color = ComponentColor::initFromZQColor(*component)) return *color;
      return std::nullopt;
    }
    case PconValueType::color: {
      auto object = decodeObjectOrNone<ZQColor>(unarchiver, key, platform::classOf<ZQColor>());
      if (!object) return std::nullopt;
      if (std::optional<Color> color = Color::initFromZQColor(*object)) return *color;
      return std::nullopt;
    }
    case PconValueType::gobo: {
      auto object = decodeObjectOrNone<ZQGobo>(unarchiver, key, platform::classOf<ZQGobo>());
      if (!object) return std::nullopt;
      if (std::optional<Gobo> gobo = Gobo::initFromZQGobo(*object)) return *gobo;
      return std::nullopt;
    }
    case PconValueType::customValue:
      break;
  }
  auto object = decodeObjectOrNone<ZQCustomValue>(unarchiver, key, platform::classOf<ZQCustomValue>());
  if (!object) return std::nullopt;
  if (std::optional<CustomValue> value = CustomValue::initFromZQCustomValue(*object)) return *value;
  return std::nullopt;
}

// ---- Payload properties

namespace pcon_value_detail {

using enum StandardProperty;

std::optional<FieldPointer> standardField(OnOffPayload& payload, StandardProperty property) {
  if (property == on) return FieldPointer(&payload.on);
  return std::nullopt;
}

std::optional<FieldPointer> standardField(IntensityPayload& payload, StandardProperty property) {
  if (property == intensity) return FieldPointer(&payload.intensity);
  return std::nullopt;
}

std::optional<FieldPointer> standardField(ColorPayload& payload, StandardProperty property) {
  switch (property) {
    case color:
      return FieldPointer(&payload.color);
    case coolWhite:
      return FieldPointer(&payload.coolWhite);
    case warmWhite:
      return FieldPointer(&payload.warmWhite);
    case amber:
      return FieldPointer(&payload.amber);
    case lime:
      return FieldPointer(&payload.lime);
    case ultraviolet:
      return FieldPointer(&payload.ultraviolet);
    case colorTemperature:
      return FieldPointer(&payload.colorTemperature);
    case greenSaturation:
      return FieldPointer(&payload.greenSaturation);
    case xfadeToColor:
      return FieldPointer(&payload.xfadeToColor);
    default:
      return std::nullopt;
  }
}

std::optional<FieldPointer> standardField(ColorWheelPayload& payload, StandardProperty property) {
  switch (property) {
    case color0:
    case color1:
    case color2:
      return FieldPointer(&payload.color);
    case rainbowSpeed0:
    case rainbowSpeed1:
    case rainbowSpeed2:
      return FieldPointer(&payload.rainbowSpeed);
    default:
      return std::nullopt;
  }
}

std::optional<FieldPointer> standardField(PanTiltPayload& payload, StandardProperty property) {
  switch (property) {
    case panAngle:
      return FieldPointer(&payload.panAngle);
    case tiltAngle:
      return FieldPointer(&payload.tiltAngle);
    case infinitePanMode:
      return FieldPointer(&payload.infinitePanMode);
    case infiniteTiltMode:
      return FieldPointer(&payload.infiniteTiltMode);
    case infinitePanSpeed:
      return FieldPointer(&payload.infinitePanSpeed);
    case infiniteTiltSpeed:
      return FieldPointer(&payload.infiniteTiltSpeed);
    default:
      return std::nullopt;
  }
}

std::optional<FieldPointer> standardField(SpeedPayload& payload, StandardProperty property) {
  if (property == speedMode) return FieldPointer(&payload.speedMode);
  if (property == vectorSpeed) return FieldPointer(&payload.vectorSpeed);
  return std::nullopt;
}

std::optional<FieldPointer> standardField(GoboWheelPayload& payload, StandardProperty property) {
  switch (property) {
    case gobo0:
    case gobo1:
    case gobo2:
      return FieldPointer(&payload.gobo);
    case goboRotationMode0:
    case goboRotationMode1:
    case goboRotationMode2:
      return FieldPointer(&payload.goboRotationMode);
    case goboShakeMode0:
    case goboShakeMode1:
    case goboShakeMode2:
      return FieldPointer(&payload.goboShakeMode);
    case goboRotationSpeed0:
    case goboRotationSpeed1:
    case goboRotationSpeed2:
      return FieldPointer(&payload.goboRotationSpeed);
    case goboAngle0:
    case goboAngle1:
    case goboAngle2:
      return FieldPointer(&payload.goboAngle);
    case goboShakeSpeed0:
    case goboShakeSpeed1:
    case goboShakeSpeed2:
      return FieldPointer(&payload.goboShakeSpeed);
    case goboCycleSpeed0:
    case goboCycleSpeed1:
    case goboCycleSpeed2:
      return FieldPointer(&payload.goboCycleSpeed);
    default:
      return std::nullopt;
  }
}

std::optional<FieldPointer> standardField(ShutterPayload& payload, StandardProperty property) {
  switch (property) {
    case shutterState:
      return FieldPointer(&payload.shutterState);
    case strobeSpeed:
      return FieldPointer(&payload.strobeSpeed);
    case shutterPulseSpeed:
      return FieldPointer(&payload.shutterPulseSpeed);
    default:
      return std::nullopt;
  }
}

std::optional<FieldPointer> standardField(PrismWheelPayload& payload, StandardProperty property) {
  switch (property) {
    case prismType0:
    case prismType1:
      return FieldPointer(&payload.prismType);
    case prismRotationMode0:
    case prismRotationMode1:
      return FieldPointer(&payload.prismRotationMode);
    case prismRotationSpeed0:
    case prismRotationSpeed1:
      return FieldPointer(&payload.prismRotationSpeed);
    case prismAngle0:
    case prismAngle1:
      return FieldPointer(&payload.prismAngle);
    default:
      return std::nullopt;
  }
}

std::optional<FieldPointer> standardField(FocusPayload& payload, StandardProperty property) {
  if (property == focus) return FieldPointer(&payload.focus);
  return std::nullopt;
}

std::optional<FieldPointer> standardField(ZoomPayload& payload, StandardProperty property) {
  if (property == zoomAngle) return FieldPointer(&payload.zoomAngle);
  return std::nullopt;
}

std::optional<FieldPointer> standardField(IrisPayload& payload, StandardProperty property) {
  if (property == irisSize) return FieldPointer(&payload.irisSize);
  return std::nullopt;
}

std::optional<FieldPointer> standardField(FrostPayload& payload, StandardProperty property) {
  switch (property) {
    case frostState:
      return FieldPointer(&payload.frostState);
    case frostAmount:
      return FieldPointer(&payload.frostAmount);
    case frostPulseSpeed:
      return FieldPointer(&payload.frostPulseSpeed);
    default:
      return std::nullopt;
  }
}

std::optional<FieldPointer> standardField(FogPayload& payload, StandardProperty property) {
  if (property == fogAmount) return FieldPointer(&payload.fogAmount);
  return std::nullopt;
}

std::optional<FieldPointer> standardField(LampPayload& payload, StandardProperty property) {
  if (property == lampState) return FieldPointer(&payload.lampState);
  return std::nullopt;
}

std::optional<FieldPointer> standardField(CommandPayload& payload, StandardProperty property) {
  if (property == commandIndex) return FieldPointer(&payload.commandIndex);
  return std::nullopt;
}

void wrongValueType(PconValueType given, PconValueType expected, const std::string& property) {
  platform::fatal(fmt::format("A value of type {} was given for the property {}, which holds {}.",
                              stringValue(given), property, stringValue(expected)));
}

}  // namespace pcon_value_detail

// ---- The archived form of a payload

namespace {

void checkPayloadType(const AnyFeaturePayload& payload, const Feature& feature) {
  if (payloadKind(payload) != payloadKind(feature))
    platform::fatal(fmt::format("A payload of kind {} was given for the feature {}.",
                                static_cast<int>(payloadKind(payload)), feature.stringValue()));
}

PconValueType valueTypeOfProperty(const Property& property) {
  return property.isCustom() ? PconValueType::customValue
                             : sessionPropertyValueType(*property.standardProperty());
}

}  // namespace

void encodePayloadProperties(const AnyFeaturePayload& payload, const Feature& feature,
                             platform::KeyedArchiver& archiver) {
  checkPayloadType(payload, feature);
  for (const Property& property : feature.properties()) {
    PconResult<AnyPconValue> value = valueForProperty(payload, property);
    if (!value)
      platform::fatal("The payload of " + feature.stringValue() + " lacks " + value.error().description() +
                      ".");
    encodeForKey(*value, archiver, property.stringValue());
  }
}

void decodePayloadProperties(AnyFeaturePayload& payload, const Feature& feature,
                             platform::KeyedUnarchiver& unarchiver) {
  checkPayloadType(payload, feature);
  for (const Property& property : feature.properties()) {
    const PconValueType type = valueTypeOfProperty(property);
    AnyPconValue value =
        decodeForKey(type, unarchiver, property.stringValue()).value_or(pconDefaultValue(type));
    PconResult<void> set = setValueForProperty(payload, property, value);
    if (!set)
      platform::fatal("The payload of " + feature.stringValue() + " lacks " + set.error().description() +
                      ".");
  }
}

// ---- Undo

namespace {

// The last feature asked and its name. Change handlers of different
// containers run on different threads, each under its own container's lock,
// so the entry is guarded.
struct UndoActionNameMemory {
  platform::UnfairLock lock;
  std::optional<Feature> feature;
  std::string name;
};

UndoActionNameMemory& undoActionNameMemory() {
  static UndoActionNameMemory memory;
  return memory;
}

std::atomic<std::uint64_t> undoActionNameComputations{0};

}  // namespace

std::string undoActionNameForFeature(const Feature& feature) {
  UndoActionNameMemory& memory = undoActionNameMemory();
  {
    std::lock_guard guard(memory.lock);
    if (memory.feature && *memory.feature == feature) return memory.name;
  }
  std::string name = feature.isCustom() ? platform::localizedString("UndoAction-FixturePropertyChange")
                                        : feature.localizedName();
  undoActionNameComputations.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard guard(memory.lock);
  memory.feature = feature;
  memory.name = name;
  return name;
}

namespace undo_action_name_detail {
std::uint64_t computationCount() {
  return undoActionNameComputations.load(std::memory_order_relaxed);
}
}  // namespace undo_action_name_detail

}  // namespace tarnovel
