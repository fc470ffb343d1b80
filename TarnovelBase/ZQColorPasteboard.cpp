// The pasteboard forms of the colour objects and of the extended colour.

#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "platform/coding/Serialization.h"
#include "platform/core/Version.h"
#include "platform/log/Log.h"

#include <QColor>
#include <QRgba64>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tarnovel {

namespace {

using platform::CodingDictionary;
using platform::CodingValue;

// ---- The desktop's colour type: R, G, B, A as 16-bit numbers, low byte first.

constexpr std::size_t kPlatformColorBytes = 8;

std::optional<CodingValue> platformColorPropertyList(const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  const QRgba64 rgba = color.toRgb().rgba64();
  const std::uint16_t values[4] = {rgba.red(), rgba.green(), rgba.blue(), rgba.alpha()};
  platform::Data bytes;
  bytes.reserve(kPlatformColorBytes);
  for (std::uint16_t value : values) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xff));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  return CodingValue(std::move(bytes));
}

QColor platformColorFromPropertyList(const CodingValue& propertyList, std::string_view type) {
  if (type != kPlatformColorPasteboardType) return QColor();
  const platform::Data* bytes = propertyList.dataValue();
  if (!bytes || bytes->size() != kPlatformColorBytes) return QColor();
  auto value = [&](std::size_t i) {
    return static_cast<std::uint16_t>((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
  };
  return QColor(QRgba64::fromRgba64(value(0), value(1), value(2), value(3)));
}

// ---- Reading numbers the lenient way pasted dictionaries need: numbers,
// and texts that begin with one; anything else (or nothing) is 0.

// The text after leading white space and a "+" sign.
std::string_view leadingNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
    text.remove_prefix(1);
  if (text.starts_with('+')) text.remove_prefix(1);
  return text;
}

std::int64_t integerValue(const CodingValue* value) {
  if (!value) return 0;
  if (auto integer = value->int64Value()) return *integer;
  if (value->uint64Value()) return std::numeric_limits<std::int64_t>::max();
  if (auto flag = value->boolValue()) return *flag ? 1 : 0;
  if (auto real = value->realValue()) {
    if (std::isnan(*real)) return 0;
    if (*real >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (*real <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*real);
  }
  if (const std::string* text = value->stringValue()) {
    std::string_view digits = leadingNumber(*text);
    std::int64_t parsed = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (error == std::errc::result_out_of_range)
      return digits.starts_with('-') ? std::numeric_limits<std::int64_t>::min()
                                     : std::numeric_limits<std::int64_t>::max();
    return error == std::errc() ? parsed : 0;
  }
  return 0;
}

double doubleValue(const CodingValue* value) {
  if (!value) return 0;
  if (auto real = value->realValue()) return *real;
  if (auto integer = value->int64Value()) return static_cast<double>(*integer);
  if (auto integer = value->uint64Value()) return static_cast<double>(*integer);
  if (auto flag = value->boolValue()) return *flag ? 1 : 0;
  if (const std::string* text = value->stringValue()) {
    // Independent of the process's locale, unlike strtod.
    std::string_view digits = leadingNumber(*text);
    double parsed = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    return error == std::errc() ? parsed : 0;
  }
  return 0;
}

const std::string* stringEntry(const CodingDictionary& dictionary, std::string_view key) {
  const CodingValue* value = dictionary.find(key);
  return value ? value->stringValue() : nullptr;
}

// ---- The colour type's dictionary

std::optional<CodingValue> colorPropertyList(const ZQColor& color) {
  CodingDictionary dictionary;
  dictionary.set("ClassName", std::string(color.className()));
  if (const auto* gel = dynamic_cast<const ZQIndexedColor*>(&color)) {
    dictionary.set("Manufacturer", gel->manufacturer());
    dictionary.set("Index", gel->index());
  } else if (const auto* component = dynamic_cast<const ZQComponentColor*>(&color)) {
    dictionary.set("HexString", component->hexString());
  } else if (const auto* correction = dynamic_cast<const ZQCorrectionColor*>(&color)) {
    dictionary.set("Type", correction->type());
    dictionary.set("Temperature", correction->temperature());
  } else if (const auto* builtIn = dynamic_cast<const ZQBuiltInColor*>(&color)) {
    dictionary.set("Name", builtIn->name());
  } else if (const auto* numeric = dynamic_cast<const ZQNumericColor*>(&color)) {
    dictionary.set("Number", numeric->number());
  } else if (const auto* special = dynamic_cast<const ZQSpecialColor*>(&color)) {
    dictionary.set("Name", special->name());
  } else if (const auto* split = dynamic_cast<const ZQSplitColor*>(&color)) {
    if (!split->color1() || !split->color2()) return std::nullopt;
    auto first = colorPropertyList(*split->color1());
    auto second = colorPropertyList(*split->color2());
    if (!first || !second) return std::nullopt;
    dictionary.set("Color1", std::move(*first));
    dictionary.set("Color2", std::move(*second));
  } else {
    return std::nullopt;
  }
  return CodingValue(std::move(dictionary));
}

// Halves of a split are single colours, so a half never recurses further.
std::shared_ptr<const ZQColor> colorFromDictionary(const CodingDictionary& dictionary, bool allowSplit) {
  const std::string* className = stringEntry(dictionary, "ClassName");
  if (!className) return nullptr;
  if (*className == "ZQIndexedColor") {
    const std::string* manufacturer = stringEntry(dictionary, "Manufacturer");
    if (!manufacturer) return nullptr;
    return ZQColor::indexedColorWithManufacturer(*manufacturer, integerValue(dictionary.find("Index")));
  }
  if (*className == "ZQRGBColor" || *className == "ZQHSBColor" || *className == "ZQCMYColor") {
    const std::string* hex = stringEntry(dictionary, "HexString");
    if (!hex) return nullptr;
    if (*className == "ZQRGBColor") return ZQRGBColor::initWithHexString(*hex);
    if (*className == "ZQHSBColor") return ZQHSBColor::initWithHexString(*hex);
    return ZQCMYColor::initWithHexString(*hex);
  }
  if (*className == "ZQCorrectionColor")
    return ZQColor::correctionColorWithType(integerValue(dictionary.find("Type")),
                                            doubleValue(dictionary.find("Temperature")));
  if (*className == "ZQBuiltInColor" || *className == "ZQSpecialColor") {
    const std::string* name = stringEntry(dictionary, "Name");
    if (!name) return nullptr;
    if (*className == "ZQBuiltInColor") return std::make_shared<ZQBuiltInColor>(*name);
    return std::make_shared<ZQSpecialColor>(*name);
  }
  if (*className == "ZQNumericColor")
    return ZQColor::numericColorWithNumber(integerValue(dictionary.find("Number")));
  if (*className == "ZQSplitColor" && allowSplit) {
    auto half = [&](std::string_view key) -> std::shared_ptr<const ZQHomogeneousColor> {
      const CodingValue* value = dictionary.find(key);
      const CodingDictionary* halfDictionary = value ? value->dictionaryValue() : nullptr;
      if (!halfDictionary) return nullptr;
      return std::dynamic_pointer_cast<const ZQHomogeneousColor>(colorFromDictionary(*halfDictionary, false));
    };
    auto color1 = half("Color1");
    auto color2 = half("Color2");
    if (!color1 || !color2) return nullptr;
    return ZQColor::splitColorWithColor1(std::move(color1), std::move(color2));
  }
  return nullptr;
}

bool contains(const std::vector<std::string>& types, std::string_view type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// The bytes of a property list for a type: a binary property list for the
// types read as property lists, the data itself for the others.
std::optional<platform::Data> dataOfPropertyList(std::optional<CodingValue> propertyList,
                                                 PasteboardReadingOption option) {
  if (!propertyList) return std::nullopt;
  if (option == PasteboardReadingOption::asData) {
    if (const platform::Data* bytes = propertyList->dataValue()) return *bytes;
    return std::nullopt;
  }
  auto bytes = platform::writeBinaryPropertyList(*propertyList);
  if (!bytes) {
    platform::Logger::main().error("*** ERROR: Could not write a colour for the pasteboard: {}",
                                   bytes.error().description());
    return std::nullopt;
  }
  return std::move(*bytes);
}

std::optional<CodingValue> propertyListOfData(std::span<const std::uint8_t> data,
                                              PasteboardReadingOption option) {
  if (option == PasteboardReadingOption::asData) return CodingValue(platform::Data(data.begin(), data.end()));
  auto propertyList = platform::readPropertyList(data);
  if (!propertyList) {
    platform::Logger::main().error("*** ERROR: The pasted colour is not a property list: {}",
                                   propertyList.error().description());
    return std::nullopt;
  }
  return std::move(*propertyList);
}

}  // namespace

// ---- ZQColor

std::string ZQColor::pasteboardType() {
  return std::string(platform::kReverseDomainIdentifier) + ".tarnovel.zqcolor";
}

std::vector<std::string> ZQColor::writableTypesForPasteboard() const {
  std::vector<std::string> types{pasteboardType()};
  if (qColor().isValid()) types.emplace_back(kPlatformColorPasteboardType);
  return types;
}

std::optional<CodingValue> ZQColor::pasteboardPropertyListForType(std::string_view type) const {
  if (type == pasteboardType()) return colorPropertyList(*this);
  if (type == kPlatformColorPasteboardType) return platformColorPropertyList(qColor());
  return std::nullopt;
}

std::vector<std::string> ZQColor::readableTypesForPasteboard() {
  return {pasteboardType(), std::string(kPlatformColorPasteboardType)};
}

PasteboardReadingOption ZQColor::readingOptionsForType(std::string_view type) {
  return type == pasteboardType() ? PasteboardReadingOption::asPropertyList : PasteboardReadingOption::asData;
}

std::shared_ptr<const ZQColor> ZQColor::initWithPasteboardPropertyList(const CodingValue& propertyList,
                                                                       std::string_view type) {
  if (type == pasteboardType()) {
    if (const CodingDictionary* dictionary = propertyList.dictionaryValue())
      return colorFromDictionary(*dictionary, true);
  }
  return colorWithQColor(platformColorFromPropertyList(propertyList, type));
}

std::optional<platform::Data> ZQColor::pasteboardDataForType(std::string_view type) const {
  return dataOfPropertyList(pasteboardPropertyListForType(type), readingOptionsForType(type));
}

std::shared_ptr<const ZQColor> ZQColor::initWithPasteboardData(std::span<const std::uint8_t> data,
                                                               std::string_view type) {
  auto propertyList = propertyListOfData(data, readingOptionsForType(type));
  if (!propertyList) return nullptr;
  return initWithPasteboardPropertyList(*propertyList, type);
}

// ---- ZQExtendedColor

namespace {

constexpr std::string_view kLevelKeys[] = {
    "coolWhite",   "warmWhite",        "amber",           "lime",
    "ultraviolet", "colorTemperature", "greenSaturation", "xfadeToColor"};

std::array<double*, 8> levelsOf(ZQExtendedColor::Fields& fields) {
  return {&fields.coolWhite,   &fields.warmWhite,        &fields.amber,           &fields.lime,
          &fields.ultraviolet, &fields.colorTemperature, &fields.greenSaturation, &fields.xfadeToColor};
}

}  // namespace

std::string ZQExtendedColor::pasteboardType() {
  return std::string(platform::kReverseDomainIdentifier) + ".tarnovel.zqextendedcolor";
}

std::vector<std::string> ZQExtendedColor::writableTypesForPasteboard() const {
  std::vector<std::string> types{pasteboardType()};
  if (const auto current = color()) {
    auto colorTypes = current->writableTypesForPasteboard();
    types.insert(types.end(), colorTypes.begin(), colorTypes.end());
  }
  return types;
}

std::optional<CodingValue> ZQExtendedColor::pasteboardPropertyListForType(std::string_view type) const {
  const auto current = color();
  if (type == pasteboardType()) {
    CodingDictionary dictionary;
    if (current) {
      if (auto colorList = current->pasteboardPropertyListForType(ZQColor::pasteboardType()))
        dictionary.set("color", std::move(*colorList));
    }
    Fields values = fields();
    const auto levels = levelsOf(values);
    for (std::size_t i = 0; i < levels.size(); ++i) dictionary.set(std::string(kLevelKeys[i]), *levels[i]);
    return CodingValue(std::move(dictionary));
  }
  // The colour's own forms, for the colour types this object offers.
  if (current && contains(current->writableTypesForPasteboard(), type))
    return current->pasteboardPropertyListForType(type);
  return std::nullopt;
}

std::vector<std::string> ZQExtendedColor::readableTypesForPasteboard() {
  std::vector<std::string> types{pasteboardType()};
  auto colorTypes = ZQColor::readableTypesForPasteboard();
  types.insert(types.end(), colorTypes.begin(), colorTypes.end());
  return types;
}

PasteboardReadingOption ZQExtendedColor::readingOptionsForType(std::string_view type) {
  if (type == pasteboardType()) return PasteboardReadingOption::asPropertyList;
  if (contains(ZQColor::readableTypesForPasteboard(), type)) return ZQColor::readingOptionsForType(type);
  return PasteboardReadingOption::asData;
}

std::shared_ptr<const ZQExtendedColor> ZQExtendedColor::initWithPasteboardPropertyList(
    const CodingValue& propertyList, std::string_view type) {
  if (type == pasteboardType()) {
    if (const CodingDictionary* dictionary = propertyList.dictionaryValue()) {
      Fields read;
      if (const CodingValue* colorList = dictionary->find("color"))
        read.color = ZQColor::initWithPasteboardPropertyList(*colorList, ZQColor::pasteboardType());
      // A missing number reads as 0 here, the crossfade included.
      const auto levels = levelsOf(read);
      for (std::size_t i = 0; i < levels.size(); ++i)
        *levels[i] = doubleValue(dictionary->find(kLevelKeys[i]));
      return std::make_shared<ZQExtendedColor>(read);
    }
  }
  if (contains(ZQColor::readableTypesForPasteboard(), type)) {
    // Something that is no colour is not pasted as an empty extended colour.
    auto color = ZQColor::initWithPasteboardPropertyList(propertyList, type);
    if (!color) return nullptr;
    return std::make_shared<ZQExtendedColor>(std::move(color));
  }
  return nullptr;
}

std::optional<platform::Data> ZQExtendedColor::pasteboardDataForType(std::string_view type) const {
  return dataOfPropertyList(pasteboardPropertyListForType(type), readingOptionsForType(type));
}

std::shared_ptr<const ZQExtendedColor> ZQExtendedColor::initWithPasteboardData(
    std::span<const std::uint8_t> data, std::string_view type) {
  auto propertyList = propertyListOfData(data, readingOptionsForType(type));
  if (!propertyList) return nullptr;
  return initWithPasteboardPropertyList(*propertyList, type);
}

}  // namespace tarnovel
