#include "profiles/ZQSetting.h"

#include "TarnovelBase/GoboMapping.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQGobo.h"
#include "platform/archive/ArchiveError.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQCapability.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

namespace tarnovel {

using platform::PropertyValue;

// ---------------------------------------------------------------------------
// Parameter values

namespace {

// A number as a long double, which holds every 64-bit integer and double exactly.
long double numericValue(const std::variant<bool, std::int64_t, double, std::string, ZQParameterValue::Color,
                                            ZQGoboPtr>& storage) {
  if (const bool* b = std::get_if<bool>(&storage)) return *b ? 1 : 0;
  if (const auto* i = std::get_if<std::int64_t>(&storage)) return static_cast<long double>(*i);
  return static_cast<long double>(std::get<double>(storage));
}

// NaN is greater than every number and equal to itself.
std::weak_ordering compareNumbers(long double a, long double b) {
  const bool aNaN = std::isnan(a);
  const bool bNaN = std::isnan(b);
  if (aNaN || bNaN)
    return aNaN == bNaN ? std::weak_ordering::equivalent
                        : (aNaN ? std::weak_ordering::greater : std::weak_ordering::less);
  if (a < b) return std::weak_ordering::less;
  if (a > b) return std::weak_ordering::greater;
  return std::weak_ordering::equivalent;
}

std::weak_ordering compareStrings(std::string_view a, std::string_view b) {
  const int result = a.compare(b);
  return result < 0 ? std::weak_ordering::less
                    : (result > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

int kindRank(ZQParameterValue::Kind kind) {
  switch (kind) {
    case ZQParameterValue::Kind::boolean:
    case ZQParameterValue::Kind::integer:
    case ZQParameterValue::Kind::real:
      return 0;
    case ZQParameterValue::Kind::string:
      return 1;
    case ZQParameterValue::Kind::color:
      return 2;
    case ZQParameterValue::Kind::gobo:
      return 3;
  }
  return 4;
}

}  // namespace

std::optional<double> ZQParameterValue::doubleValue() const {
  if (!isNumber()) return std::nullopt;
  return static_cast<double>(numericValue(storage_));
}

std::optional<std::int64_t> ZQParameterValue::integerValue() const {
  if (const auto* i = std::get_if<std::int64_t>(&storage_)) return *i;
  if (const bool* b = std::get_if<bool>(&storage_)) return *b ? 1 : 0;
  if (const double* d = std::get_if<double>(&storage_)) {
    if (std::isnan(*d)) return 0;
    if (*d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (*d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(*d);
  }
  return std::nullopt;
}

std::optional<bool> ZQParameterValue::boolValue() const {
  if (!isNumber()) return std::nullopt;
  const long double value = numericValue(storage_);
  return value != 0 && !std::isnan(value);
}

ZQParameterValue::Color ZQParameterValue::colorValue() const {
  if (const auto* color = std::get_if<Color>(&storage_)) return *color;
  return nullptr;
}

ZQGoboPtr ZQParameterValue::goboValue() const {
  if (const auto* gobo = std::get_if<ZQGoboPtr>(&storage_)) return *gobo;
  return nullptr;
}

bool ZQParameterValue::isNullObject() const {
  if (const auto* color = std::get_if<Color>(&storage_)) return *color == nullptr;
  if (const auto* gobo = std::get_if<ZQGoboPtr>(&storage_)) return *gobo == nullptr;
  return false;
}

std::string ZQParameterValue::description() const {
  switch (kind()) {
    case Kind::boolean:
      return std::get<bool>(storage_) ? "1" : "0";
    case Kind::integer:
      return std::to_string(std::get<std::int64_t>(storage_));
    case Kind::real:
      return fmt::format("{}", std::get<double>(storage_));
    case Kind::string:
      return std::get<std::string>(storage_);
    case Kind::color: {
      const auto& color = std::get<Color>(storage_);
      return color ? color->description() : "(null)";
    }
    case Kind::gobo: {
      const auto& gobo = std::get<ZQGoboPtr>(storage_);
      return gobo ? gobo->description() : "(null)";
    }
  }
  return {};
}

bool operator==(const ZQParameterValue& a, const ZQParameterValue& b) {
  if (a.isNumber() && b.isNumber()) {
    const long double x = numericValue(a.storage_);
    const long double y = numericValue(b.storage_);
    return x == y;
  }
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ZQParameterValue::Kind::string:
      return *a.stringValue() == *b.stringValue();
    case ZQParameterValue::Kind::color:
      return ZQColorsEqual(a.colorValue(), b.colorValue());
    case ZQParameterValue::Kind::gobo: {
      const auto x = a.goboValue();
      const auto y = b.goboValue();
      if (!x || !y) return x == y;
      return x->identifier() == y->identifier() && x->wheelIndex() == y->wheelIndex();
    }
    default:
      return false;
  }
}

std::weak_ordering compareParameterValues(const ZQParameterValue& a, const ZQParameterValue& b) {
  if (const auto rank = kindRank(a.kind()) <=> kindRank(b.kind()); rank != 0) return rank;
  switch (a.kind()) {
    case ZQParameterValue::Kind::boolean:
    case ZQParameterValue::Kind::integer:
    case ZQParameterValue::Kind::real:
      return compareNumbers(numericValue(a.storage_), numericValue(b.storage_));
    case ZQParameterValue::Kind::string:
      return compareStrings(*a.stringValue(), *b.stringValue());
    case ZQParameterValue::Kind::color: {
      const auto x = a.colorValue();
      const auto y = b.colorValue();
      if (!x || !y) return (x != nullptr) <=> (y != nullptr);
      if (ZQColorsEqual(x, y)) return std::weak_ordering::equivalent;
      if (const auto order = compareNumbers(x->ordinalForSorting(), y->ordinalForSorting()); order != 0)
        return order;
      if (const auto order = compareStrings(x->className(), y->className()); order != 0) return order;
      return compareStrings(x->description(), y->description());
    }
    case ZQParameterValue::Kind::gobo: {
      const auto x = a.goboValue();
      const auto y = b.goboValue();
      if (!x || !y) return (x != nullptr) <=> (y != nullptr);
      if (const auto order = compareStrings(x->identifier(), y->identifier()); order != 0) return order;
      return x->wheelIndex() <=> y->wheelIndex();
    }
  }
  return std::weak_ordering::equivalent;
}

std::weak_ordering compareSettingParameters(const ZQSettingParameters& a, const ZQSettingParameters& b) {
  auto x = a.begin();
  auto y = b.begin();
  for (; x != a.end() && y != b.end(); ++x, ++y) {
    if (const auto order = compareStrings(x->first, y->first); order != 0) return order;
    if (const auto order = compareParameterValues(x->second, y->second); order != 0) return order;
  }
  return (x != a.end()) <=> (y != b.end());
}

// ---------------------------------------------------------------------------
// ZQSetting

// Makes settings for the factories and the class registry (the constructors
// are not public: a setting is always owned by a shared pointer).
struct ZQSettingAccess {
  static std::shared_ptr<ZQSetting> makeImmutable() { return std::shared_ptr<ZQSetting>(new ZQSetting()); }
  static std::shared_ptr<ZQMutableSetting> makeMutable() {
    return std::shared_ptr<ZQMutableSetting>(new ZQMutableSetting());
  }
};

ZQSetting::ZQSetting() : parameters_(std::make_shared<const ZQSettingParameters>()) {}

ZQSetting::~ZQSetting() = default;

std::shared_ptr<ZQSetting> ZQSetting::setting() {
  return ZQSettingAccess::makeImmutable();
}

std::shared_ptr<ZQSetting> ZQSetting::settingWithRange(DMXRange range, ZQSettingParameters parameters) {
  auto setting = ZQSettingAccess::makeImmutable();
  setting->range_.store(range);
  setting->setParameters(std::move(parameters));  // nobody observes it yet
  return setting;
}

std::shared_ptr<ZQSetting> ZQSetting::initWithSetting(const std::shared_ptr<ZQSetting>& source) {
  if (!platform::softAssert(source != nullptr, "No setting was given")) return nullptr;
  if (!source->isMutable()) return source;
  return settingWithRange(source->range(), source->parameters());
}

void ZQSetting::setRange(DMXRange range) {
  willChangeValueForKey("range");
  range_.store(range);
  didChangeValueForKey("range");
}

ZQSettingParameters ZQSetting::parameters() const {
  std::shared_ptr<const ZQSettingParameters> snapshot;
  parametersLock_.withLock([&] { snapshot = parameters_; });
  return *snapshot;
}

void ZQSetting::setParameters(ZQSettingParameters parameters) {
  // A null colour or gobo is no value.
  std::erase_if(parameters, [](const auto& entry) { return entry.second.isNullObject(); });
  auto stored = std::make_shared<const ZQSettingParameters>(std::move(parameters));
  willChangeValueForKey("parameters");
  parametersLock_.withLock([&] { parameters_ = std::move(stored); });
  didChangeValueForKey("parameters");
}

std::optional<ZQParameterValue> ZQSetting::objectForParameter(std::string_view name) const {
  if (!platform::softAssert(!name.empty(), "No parameter name was given")) return std::nullopt;
  std::shared_ptr<const ZQSettingParameters> snapshot;
  parametersLock_.withLock([&] { snapshot = parameters_; });
  auto found = snapshot->find(name);
  if (found == snapshot->end()) return std::nullopt;
  return found->second;
}

std::int8_t ZQSetting::charForParameter(std::string_view name) const {
  const std::int64_t value = integerForParameter(name);
  if (value > std::numeric_limits<std::int8_t>::max()) return std::numeric_limits<std::int8_t>::max();
  if (value < std::numeric_limits<std::int8_t>::min()) return std::numeric_limits<std::int8_t>::min();
  return static_cast<std::int8_t>(value);
}

std::int64_t ZQSetting::integerForParameter(std::string_view name) const {
  auto value = objectForParameter(name);
  return value ? value->integerValue().value_or(0) : 0;
}

double ZQSetting::doubleForParameter(std::string_view name) const {
  auto value = objectForParameter(name);
  return value ? value->doubleValue().value_or(0) : 0;
}

bool ZQSetting::boolForParameter(std::string_view name) const {
  auto value = objectForParameter(name);
  return value ? value->boolValue().value_or(false) : false;
}

std::optional<std::string> ZQSetting::stringForParameter(std::string_view name) const {
  auto value = objectForParameter(name);
  if (!value || !value->stringValue()) return std::nullopt;
  return *value->stringValue();
}

namespace {
constexpr std::string_view kParametersPrefix = "parameters.";
}

std::expected<PropertyValue, platform::Error> ZQSetting::valueForKeyPath(std::string_view keyPath) const {
  if (keyPath.starts_with(kParametersPrefix))
    return propertyValueOfParameter(objectForParameter(keyPath.substr(kParametersPrefix.size())));
  return ObservableObject::valueForKeyPath(keyPath);
}

std::string ZQSetting::description() const {
  const DMXRange r = range();
  std::string text = fmt::format("<{} value range: {} - {}", className(), r.min, r.max);
  for (const auto& [name, value] : parameters()) text += fmt::format(", {}: {}", name, value.description());
  return text + ">";
}

namespace {

ZQSettingParameters translateGoboIdentifier(const ZQSettingParameters& parameters, bool toLegacy) {
  auto found = parameters.find(kSettingParameterGoboIdentifier);
  if (found == parameters.end() || !found->second.stringValue()) return parameters;
  ZQSettingParameters translated = parameters;
  const std::string& identifier = *found->second.stringValue();
  translated.insert_or_assign(
      std::string(kSettingParameterGoboIdentifier),
      ZQParameterValue(toLegacy ? ZQGoboMapping::legacyGoboIdentifierForIdentifier(identifier)
                                : ZQGoboMapping::goboIdentifierForLegacyIdentifier(identifier)));
  return translated;
}

}  // namespace

ZQSettingParameters ZQSetting::mangleParametersBeforeEncoding(const ZQSettingParameters& parameters) {
  return translateGoboIdentifier(parameters, true);
}

ZQSettingParameters ZQSetting::demangleParametersAfterDecoding(const ZQSettingParameters& parameters) {
  return translateGoboIdentifier(parameters, false);
}

PropertyValue ZQSetting::propertyValueOfParameter(const std::optional<ZQParameterValue>& value) {
  if (!value) return {};
  switch (value->kind()) {
    case ZQParameterValue::Kind::boolean:
      return *value->boolValue();
    case ZQParameterValue::Kind::integer:
      return *value->integerValue();
    case ZQParameterValue::Kind::real:
      return *value->doubleValue();
    case ZQParameterValue::Kind::string:
      return *value->stringValue();
    case ZQParameterValue::Kind::color:
      return PropertyValue::from(value->colorValue());
    case ZQParameterValue::Kind::gobo:
      return PropertyValue::from(value->goboValue());
  }
  return {};
}

std::optional<ZQParameterValue> ZQSetting::parameterOfPropertyValue(const PropertyValue& value, bool* ok) {
  if (ok) *ok = true;
  if (value.isNone()) return std::nullopt;
  if (const bool* b = value.getIf<bool>()) return ZQParameterValue(*b);
  if (const auto* i = value.getIf<std::int64_t>()) return ZQParameterValue(*i);
  if (const double* d = value.getIf<double>()) return ZQParameterValue(*d);
  if (const auto* s = value.getIf<std::string>()) return ZQParameterValue(*s);
  if (auto color = value.as<ZQParameterValue::Color>(); color && *color) return ZQParameterValue(*color);
  if (auto gobo = value.as<ZQGoboPtr>(); gobo && *gobo) return ZQParameterValue(*gobo);
  if (ok) *ok = false;
  return std::nullopt;
}

// ---- Archived form

namespace {

constexpr std::string_view kParamsKey = "params";

platform::ArchiveValue archiveValueOf(const ZQParameterValue& value) {
  switch (value.kind()) {
    case ZQParameterValue::Kind::boolean:
      return *value.boolValue();
    case ZQParameterValue::Kind::integer:
      return *value.integerValue();
    case ZQParameterValue::Kind::real:
      return *value.doubleValue();
    case ZQParameterValue::Kind::string:
      return *value.stringValue();
    case ZQParameterValue::Kind::color:
      return platform::ArchiveValue(value.colorValue());
    case ZQParameterValue::Kind::gobo:
      return platform::ArchiveValue(value.goboValue());
  }
  return {};
}

// The classes a decoded parameter dictionary may hold, set up once.
const platform::AllowedClasses& parameterClasses() {
  static const platform::AllowedClasses classes{platform::ValueClass::dictionary,
                                                platform::ValueClass::number, platform::ValueClass::string,
                                                platform::classOf<ZQColor>(), platform::classOf<ZQGobo>()};
  return classes;
}

}  // namespace

void ZQSetting::encodeWithCoder(platform::KeyedArchiver& coder) const {
  encodeDMXRange(coder, range(), "range");
  platform::ArchiveValue::Dictionary entries;
  for (const auto& [name, value] : mangleParametersBeforeEncoding(parameters()))
    entries.emplace(name, archiveValueOf(value));
  coder.encodeValue(platform::ArchiveValue(std::move(entries)), kParamsKey);
}

bool ZQSetting::initWithCoder(platform::KeyedUnarchiver& coder) {
  // A missing pair reads as {0, 0}; one of another type or length is refused.
  range_.store(decodeDMXRangeForKey(coder, "range").value_or(DMXRange{0, 0}));

  ZQSettingParameters parameters;
  const platform::ArchiveValue decoded = coder.decodeValue(kParamsKey, parameterClasses());
  if (const auto* entries = decoded.dictionaryValue()) {
    for (const auto& [key, element] : *entries) {
      const auto* name = std::get_if<std::string>(&key);
      std::optional<ZQParameterValue> value;
      switch (element.kind()) {
        case platform::ArchiveValue::Kind::boolean:
          value = ZQParameterValue(*element.boolValue());
          break;
        case platform::ArchiveValue::Kind::integer:
          value = ZQParameterValue(*element.integerValue());
          break;
        case platform::ArchiveValue::Kind::real:
          value = ZQParameterValue(*element.doubleValue());
          break;
        case platform::ArchiveValue::Kind::string:
          value = ZQParameterValue(*element.stringValue());
          break;
        case platform::ArchiveValue::Kind::object:
          if (auto color = element.objectAs<ZQColor>()) {
            value = ZQParameterValue(ZQParameterValue::Color(std::move(color)));
          } else if (auto gobo = element.objectAs<ZQGobo>()) {
            value = ZQParameterValue(std::move(gobo));
          }
          break;
        default:
          break;
      }
      if (!name || name->empty() || !value) {
        // Only damaged data holds such entries (a number as name, a nested
        // dictionary as value); the setting keeps its other parameters.
        platform::Logger::main().error("*** ERROR: Dropped a setting parameter that is not a named value: {}",
                                       element.debugDescription());
        continue;
      }
      parameters.insert_or_assign(*name, std::move(*value));
    }
  } else if (!decoded.isNull()) {
    platform::Logger::main().error("*** ERROR: Setting parameters are not a dictionary: {}",
                                   decoded.debugDescription());
  }
  parameters_ = std::make_shared<const ZQSettingParameters>(demangleParametersAfterDecoding(parameters));
  return true;
}

const platform::ObservableClass& ZQSetting::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQSetting>("ZQSetting")
          .property("range", &ZQSetting::range, &ZQSetting::setRange)
          .property("parameters", &ZQSetting::parameters, &ZQSetting::setParameters)
          .readOnly<std::int64_t>("middleValue",
                                  [](const ZQSetting& setting) { return setting.middleValue(); });
  return description;
}

// ---------------------------------------------------------------------------
// ZQMutableSetting

std::shared_ptr<ZQMutableSetting> ZQMutableSetting::setting() {
  return ZQSettingAccess::makeMutable();
}

std::shared_ptr<ZQMutableSetting> ZQMutableSetting::settingWithRange(DMXRange range,
                                                                     ZQSettingParameters parameters) {
  auto setting = ZQSettingAccess::makeMutable();
  setting->setRange(range);
  setting->setParameters(std::move(parameters));
  return setting;
}

std::shared_ptr<ZQMutableSetting> ZQMutableSetting::initWithSetting(
    const std::shared_ptr<ZQSetting>& source) {
  if (!platform::softAssert(source != nullptr, "No setting was given")) return nullptr;
  // Colours and gobos are immutable objects; sharing them is copying them.
  return settingWithRange(source->range(), source->parameters());
}

void ZQMutableSetting::setObjectForParameter(std::string_view name, std::optional<ZQParameterValue> value) {
  if (!platform::softAssert(!name.empty(), "No parameter name was given")) return;
  if (value && value->isNullObject()) value.reset();
  auto current = parameters();
  auto found = current.find(name);
  if (found == current.end()) {
    if (!value) return;
    current.emplace(std::string(name), std::move(*value));
  } else {
    if (value && found->second == *value) return;
    if (value)
      found->second = std::move(*value);
    else
      current.erase(found);
  }
  setParameters(std::move(current));
}

std::expected<void, platform::Error> ZQMutableSetting::setValueForKeyPath(std::string_view keyPath,
                                                                          const PropertyValue& value) {
  if (keyPath.starts_with(kParametersPrefix)) {
    bool ok = true;
    auto parameter = parameterOfPropertyValue(value, &ok);
    if (!ok)
      return std::unexpected(
          platform::Error(platform::kKeyValueCodingErrorDomain,
                          static_cast<std::int64_t>(platform::KeyValueCodingError::typeMismatch),
                          fmt::format("The value {} is no setting parameter", value.description())));
    setObjectForParameter(keyPath.substr(kParametersPrefix.size()), std::move(parameter));
    return {};
  }
  return ZQSetting::setValueForKeyPath(keyPath, value);
}

platform::UndoManager* ZQMutableSetting::undoManager() const {
  auto owner = capability_.lock();
  return owner ? owner->undoManager() : nullptr;
}

std::optional<std::string> ZQMutableSetting::classLocalizedUndoActionNameForKey(
    std::string_view keyPath) const {
  return platform::localizedString("FED-UndoAction-Setting-" + std::string(keyPath));
}

void registerSettingArchivedClasses() {
  auto& registry = platform::ClassRegistry::shared();
  registry.registerClass<ZQSetting>(
      "ZQSetting", {.make = [](platform::KeyedUnarchiver&) -> std::shared_ptr<platform::Archivable> {
        return ZQSettingAccess::makeImmutable();
      }});
  // Written under "ZQSetting"; an archive that names the mutable class still
  // reads an immutable setting.
  registry.registerClass<ZQMutableSetting, ZQSetting>(
      "ZQMutableSetting", {.archivedAs = "ZQSetting", .make = [](platform::KeyedUnarchiver&) {
                             return std::shared_ptr<platform::Archivable>(ZQSettingAccess::makeImmutable());
                           }});
}

}  // namespace tarnovel
