#include "profiles/ZQCustomCapabilities.h"

#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQCapabilityKindDefinition.h"

#include <fmt/format.h>

#include <cmath>

namespace tarnovel {

ZQ_DEFINE_CAPABILITY_KIND(ZQCustomCapability, {.traits = {.allowsMultipleCapabilities = true,
                                                          .allowsMultipleSettings = true,
                                                          .allowsCustomName = true},
                                               .extraUndoKeys = {"showsDMXValues"}})
ZQ_DEFINE_CAPABILITY_KIND(ZQModeCapability, {.superclass = &ZQCustomCapability::staticCapabilityClass(),
                                             .traits = {.allowsMultipleSettings = true},
                                             .extraUndoKeys = {"showsDMXValues"}})
ZQ_DEFINE_CAPABILITY_KIND(ZQCommandCapability,
                          {.traits = {.allowsMultipleCapabilities = true, .allowsMultipleSettings = true},
                           .extraUndoKeys = {"holdTime"}})

namespace {
constexpr std::string_view kShowsDMXValues = "showsDMXValues";
constexpr std::string_view kHoldTime = "holdTime";
constexpr std::string_view kDefault = "default";

int compareDoubles(double a, double b) {
  const auto order = std::strong_order(a, b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}
}  // namespace

// ---------------------------------------------------------------------------
// Custom and mode

void ZQCustomCapability::setShowsDMXValues(bool showsDMXValues) {
  checkMutable("ZQCustomCapability::setShowsDMXValues");
  changeProperty(kShowsDMXValues, showsDMXValues_, showsDMXValues);
}

std::string ZQCustomCapability::description() const {
  return fmt::format("<{}: {}>", capabilityClass().className(), customName().value_or("(null)"));
}

void ZQCustomCapability::prepareSettingAtIndexAsCopyOfSettingAtIndex(std::size_t index,
                                                                     std::size_t origIndex) {
  ZQCapability::prepareSettingAtIndexAsCopyOfSettingAtIndex(index, origIndex);
  auto copy = mutableSettingAtIndex(index);
  if (!copy) return;
  copy->setBoolForParameter(false, kDefault);
  if (auto name = copy->stringForParameter(kSettingParameterName))
    copy->setObjectForParameter(kSettingParameterName, ZQParameterValue(incrementedName(*name)));
}

void ZQCustomCapability::copyKindFieldsFrom(const ZQCapability& source) {
  if (const auto* custom = dynamic_cast<const ZQCustomCapability*>(&source))
    showsDMXValues_ = custom->showsDMXValues_;
}

int ZQCustomCapability::compareKindFields(const ZQCapability& other) const {
  const auto* custom = dynamic_cast<const ZQCustomCapability*>(&other);
  if (!custom) return 0;
  return int(showsDMXValues_) - int(custom->showsDMXValues_);
}

void ZQCustomCapability::encodeWithCoder(platform::KeyedArchiver& coder) const {
  ZQCapability::encodeWithCoder(coder);
  coder.encodeBool(showsDMXValues_, kShowsDMXValues);
}

bool ZQCustomCapability::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!ZQCapability::initWithCoder(coder)) return false;
  showsDMXValues_ = coder.decodeBool(kShowsDMXValues);
  return true;
}

const platform::ObservableClass& ZQCustomCapability::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQCustomCapability, ZQCapability>("ZQCustomCapability")
          .property("showsDMXValues", &ZQCustomCapability::showsDMXValues,
                    &ZQCustomCapability::setShowsDMXValues);
  return description;
}

// ---------------------------------------------------------------------------
// Commands

const std::map<std::string, std::string, std::less<>>& ZQCommandCapability::standardCommandNames() {
  static const std::map<std::string, std::string, std::less<>> names = [] {
    std::map<std::string, std::string, std::less<>> table;
    const auto path = platform::findResource("en.lproj/Command Names.strings");
    auto data = platform::readFile(path);
    if (!data) {
      platform::Logger::main().error("*** ERROR: No standard command names: {}",
                                     data.error().debugDescription());
      return table;
    }
    const std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    auto parsed = platform::parseStringsFile(text);
    if (parsed.damage)
      platform::Logger::main().error("*** ERROR: \"Command Names.strings\" is damaged at line {}: {}",
                                     parsed.damage->line, parsed.damage->reason);
    for (auto& [key, value] : parsed.entries) table.emplace(key, value);
    return table;
  }();
  return names;
}

void ZQCommandCapability::setHoldTime(double holdTime) {
  changeProperty(kHoldTime, holdTime_, holdTime);
}

std::expected<void, platform::Error> ZQCommandCapability::setNilValueForKey(std::string_view key) {
  if (key == kHoldTime) {
    setHoldTime(0);
    return {};
  }
  return ZQCapability::setNilValueForKey(key);
}

void ZQCommandCapability::copyKindFieldsFrom(const ZQCapability& source) {
  if (const auto* command = dynamic_cast<const ZQCommandCapability*>(&source)) holdTime_ = command->holdTime_;
}

int ZQCommandCapability::compareKindFields(const ZQCapability& other) const {
  const auto* command = dynamic_cast<const ZQCommandCapability*>(&other);
  return command ? compareDoubles(holdTime_, command->holdTime_) : 0;
}

void ZQCommandCapability::encodeWithCoder(platform::KeyedArchiver& coder) const {
  ZQCapability::encodeWithCoder(coder);
  coder.encodeDouble(holdTime_, kHoldTime);
}

bool ZQCommandCapability::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!ZQCapability::initWithCoder(coder)) return false;
  if (coder.containsValueForKey(kHoldTime)) {
    const double holdTime = coder.decodeDouble(kHoldTime);
    // The hold time becomes a timer deadline: it must stay a number a clock can hold.
    if (!std::isfinite(holdTime)) {
      platform::Logger::main().error("*** ERROR: A command's hold time {} reads as 0.", holdTime);
      holdTime_ = 0;
    } else if (holdTime > kMaxDecodedHoldTime) {
      platform::Logger::main().error("*** ERROR: A command's hold time {} reads as {}.", holdTime,
                                     kMaxDecodedHoldTime);
      holdTime_ = kMaxDecodedHoldTime;
    } else {
      holdTime_ = holdTime;
    }
    return true;
  }

  // Older commands without names were all resets.
  const auto& names = standardCommandNames();
  auto reset = names.find("Reset");
  if (reset == names.end()) return true;
  Settings list = settings();
  bool changed = false;
  for (auto& setting : list) {
    auto name = setting->objectForParameter(kSettingParameterName);
    if (name && name->stringValue() && !name->stringValue()->empty()) continue;
    if (name && !name->stringValue()) continue;  // a name that is no text is left as it is
    auto parameters = setting->parameters();
    parameters.insert_or_assign(std::string(kSettingParameterName), ZQParameterValue(reset->second));
    setting = ZQSetting::settingWithRange(setting->range(), std::move(parameters));
    changed = true;
  }
  if (changed) setSettings(std::move(list));
  return true;
}

const platform::ObservableClass& ZQCommandCapability::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQCommandCapability, ZQCapability>("ZQCommandCapability")
          .property("holdTime", &ZQCommandCapability::holdTime, &ZQCommandCapability::setHoldTime);
  return description;
}

}  // namespace tarnovel
