#include "profiles/ZQColorCapabilities.h"

#include "TarnovelBase/ZQColor.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "profiles/ZQCapabilityKindDefinition.h"
#include "profiles/ZQSettingColorsAndGobos.h"

#include <algorithm>
#include <set>

namespace tarnovel {

namespace {

constexpr std::string_view kComponentName = "componentName";
constexpr std::string_view kColor = "color";
constexpr std::string_view kFine = "Fine";

using ColorPtr = std::shared_ptr<const ZQColor>;

bool isSplit(const ColorPtr& color) {
  return dynamic_cast<const ZQSplitColor*>(color.get()) != nullptr;
}
std::shared_ptr<const ZQHomogeneousColor> asHomogeneous(const ColorPtr& color) {
  return std::dynamic_pointer_cast<const ZQHomogeneousColor>(color);
}
std::shared_ptr<const ZQNumericColor> asNumeric(const ColorPtr& color) {
  return std::dynamic_pointer_cast<const ZQNumericColor>(color);
}
bool isSpecial(const ColorPtr& color, std::string_view name) {
  return color && ZQColorsEqual(color, ZQColor::specialColorWithName(name));
}
ColorPtr colorParameter(const ZQSetting& setting) {
  auto value = setting.objectForParameter(kColor);
  return value ? value->colorValue() : nullptr;
}

}  // namespace

ZQ_DEFINE_CAPABILITY_KIND(ZQColorComponentCapability, {.traits = {.allowsMultipleCapabilities = true,
                                                                  .allowsBeamSelection = true,
                                                                  .wantsFullChannel = true}})
ZQ_DEFINE_CAPABILITY_KIND(ZQColorWheelCapability,
                          {.traits = {.allowsMultipleCapabilities = true, .allowsMultipleSettings = true}})
ZQ_DEFINE_CAPABILITY_KIND(ZQColorFilterCapability, {.traits = {.allowsMultipleCapabilities = true,
                                                               .allowsMultipleSettings = true,
                                                               .allowsBeamSelection = true}})
ZQ_DEFINE_CAPABILITY_KIND(ZQColorFilterFineCapability, {.traits = {.allowsMultipleCapabilities = true,
                                                                   .allowsBeamSelection = true,
                                                                   .wantsFullChannel = true}})
ZQ_DEFINE_CAPABILITY_KIND(ZQGreenSaturationCapability, {.traits = {.allowsMultipleCapabilities = true,
                                                                   .allowsMultipleSettings = true,
                                                                   .allowsBeamSelection = true}})
ZQ_DEFINE_CAPABILITY_KIND(ZQGreenSaturationFineCapability, {.traits = {.allowsMultipleCapabilities = true,
                                                                       .allowsBeamSelection = true,
                                                                       .wantsFullChannel = true}})
ZQ_DEFINE_CAPABILITY_KIND(ZQXfadeToColorCapability, {.traits = {.allowsMultipleCapabilities = true,
                                                                .allowsBeamSelection = true,
                                                                .wantsFullChannel = true}})
ZQ_DEFINE_CAPABILITY_KIND(ZQXfadeToColorFineCapability, {.traits = {.allowsMultipleCapabilities = true,
                                                                    .allowsBeamSelection = true,
                                                                    .wantsFullChannel = true}})

// ---------------------------------------------------------------------------
// Colour components

std::string ZQColorComponentCapability::displayNameForColorComponentName(std::string_view componentName) {
  std::string_view name = componentName;
  const bool fine = name.ends_with(kFine);
  if (fine) name.remove_suffix(kFine.size());
  std::string text = platform::localizedStringIfPresent("ColorComponentName-" + std::string(name))
                         .value_or(std::string(name));
  if (fine) text += " " + platform::localizedString("CapabName-FineSuffix");
  return text;
}

std::string ZQColorComponentCapability::componentName() const {
  auto first = setting();
  return first ? first->stringForParameter(kComponentName).value_or("") : "";
}

std::string ZQColorComponentCapability::displayName() const {
  const std::string name = componentName();
  // A component not named yet shows the kind's name rather than nothing.
  if (name.empty()) return ZQCapability::displayName();
  return displayNameForColorComponentName(name);
}

bool ZQColorComponentCapability::wantsDetailsView() const {
  const std::string name = componentName();
  return name == "Cyan" || name == "Magenta" || name == "Yellow";
}

std::optional<platform::IndexSet> ZQColorComponentCapability::findInitialBeamIndexesWithComparisonBlock(
    const ComparisonBlock& block) const {
  const auto personality = owner();
  if (!personality) return ZQCapability::findInitialBeamIndexesWithComparisonBlock(block);

  // The beam group of the components on the channels just before this one:
  // walking back, every component whose beams equal the group's joins it,
  // until a channel has none.
  std::vector<std::shared_ptr<ZQColorComponentCapability>> group;
  std::optional<platform::IndexSet> groupBeams;
  for (std::uint64_t channel = this->channel(); channel-- > 0;) {
    bool joined = false;
    for (const auto& capability : personality->capabilitiesForChannel(channel)) {
      auto component = std::dynamic_pointer_cast<ZQColorComponentCapability>(capability);
      if (!component || component.get() == this) continue;
      if (group.empty() || component->beamIndexes() == groupBeams) {
        groupBeams = component->beamIndexes();
        group.push_back(std::move(component));
        joined = true;
      }
    }
    if (!joined) break;
  }

  std::string name = componentName();
  if (name.ends_with(kFine)) {
    name.resize(name.size() - kFine.size());
    // A fine channel belongs to its coarse channel just before it.
    if (!group.empty() && group.front()->componentName() == name) return group.front()->beamIndexes();
  }
  if (!group.empty() &&
      std::ranges::none_of(group, [&](const auto& member) { return member->componentName() == name; }))
    return groupBeams;
  return ZQCapability::findInitialBeamIndexesWithComparisonBlock(block);
}

void ZQColorComponentCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  const std::string name = componentName();
  prepareInitialBeamIndexes([name](const ZQCapability& other) {
    auto otherSetting = other.setting();
    return otherSetting && otherSetting->stringForParameter(kComponentName).value_or("") == name;
  });
}

const platform::ObservableClass& ZQColorComponentCapability::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<ZQColorComponentCapability, ZQCapability>(
          "ZQColorComponentCapability")
          .dependsOn("displayName", {"setting.parameters"});
  return description;
}

// ---------------------------------------------------------------------------
// Colour wheels

ZQCapability::SettingPtr ZQColorWheelCapability::findSettingWithColorBeforeIndex(const ColorPtr& color,
                                                                                 std::size_t index) const {
  const Settings list = settings();
  if (!platform::softAssert(index < list.size(), "The setting index is past the last setting"))
    return nullptr;
  for (std::size_t i = 0; i < index; ++i)
    if (ZQColorsEqual(colorParameter(*list[i]), color)) return list[i];
  return nullptr;
}

std::shared_ptr<const ZQHomogeneousColor> ZQColorWheelCapability::findSecondColorWithColor(
    const ColorPtr& color) const {
  const Settings list = settings();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!ZQColorsEqual(colorParameter(*list[i]), color)) continue;
    if (i + 1 < list.size())
      if (auto next = asHomogeneous(colorParameter(*list[i + 1]))) return next;
    break;
  }
  return ZQColor::colorWithRed(1, 1, 1);
}

ColorPtr ZQColorWheelCapability::initialColorForSettingAtIndex(std::size_t index) const {
  const Settings list = settings();
  auto colorAt = [&](std::size_t i) -> ColorPtr {
    return i < list.size() ? ZQColorForSetting(*list[i]) : nullptr;
  };
  auto anyBefore = [&](std::string_view name) {
    return index < list.size() && findSettingWithColorBeforeIndex(ZQColor::specialColorWithName(name), index);
  };
  const ColorPtr previous = index > 0 ? colorAt(index - 1) : nullptr;
  const ColorPtr next = colorAt(index + 1);

  // Random colours take turns.
  if (isSpecial(previous, ZQSpecialColor::kRandom1) || isSpecial(previous, ZQSpecialColor::kRandom)) {
    if (!anyBefore(ZQSpecialColor::kRandom2)) return ZQColor::specialColorWithName(ZQSpecialColor::kRandom2);
  }
  if (isSpecial(previous, ZQSpecialColor::kRandom2)) {
    if (anyBefore(ZQSpecialColor::kRandom1)) return ZQColor::specialColorWithName(ZQSpecialColor::kRandom);
    if (anyBefore(ZQSpecialColor::kRandom)) return ZQColor::specialColorWithName(ZQSpecialColor::kRandom1);
  }
  // Split colours alternate with the single colours they are made of.
  if (index > 2) {
    const ColorPtr third = colorAt(index - 3);
    const ColorPtr second = colorAt(index - 2);
    if (isSplit(third) && asHomogeneous(second) && isSplit(previous)) {
      if (auto color2 = static_cast<const ZQSplitColor&>(*previous).color2()) return color2;
    }
    if (asHomogeneous(third) && isSplit(second)) {
      if (auto single = asHomogeneous(previous)) {
        auto other = asHomogeneous(next);
        return ZQColor::splitColorWithColor1(single, other ? other : findSecondColorWithColor(previous));
      }
    }
  }
  if (isSplit(previous)) {
    if (auto color2 = static_cast<const ZQSplitColor&>(*previous).color2())
      return ZQColor::splitColorWithColor1(color2, findSecondColorWithColor(color2));
  }
  if (auto numeric = asNumeric(previous)) return ZQColor::numericColorWithNumber(numeric->number() + 1);
  if (previous && previous->isRainbowColor()) {
    const bool clockwise = isSpecial(previous, ZQSpecialColor::kRainbowCW);
    return ZQColor::specialColorWithName(clockwise ? ZQSpecialColor::kRainbowCCW
                                                   : ZQSpecialColor::kRainbowCW);
  }

  // Otherwise white, once; then the lowest numbered colour not in use.
  bool hasWhite = false;
  std::set<std::int64_t> numbers;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i == index) continue;
    const ColorPtr color = colorParameter(*list[i]);
    if (color && color->isWhite()) hasWhite = true;
    if (auto numeric = asNumeric(color)) numbers.insert(numeric->number());
  }
  if (!hasWhite) return ZQColor::colorNamed("white");
  std::int64_t number = 1;
  while (numbers.contains(number)) ++number;
  return ZQColor::numericColorWithNumber(number);
}

void ZQColorWheelCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  auto setting = mutableSettingAtIndex(index);
  if (!setting) return;
  auto color = initialColorForSettingAtIndex(index);
  if (!color) {
    platform::softAssert(false, "initialColorForSettingAtIndex gave no colour for a setting");
    return;
  }
  ZQApplyColorToSetting(color, *setting);
}

void ZQColorWheelCapability::prepareSettingAtIndexAsCopyOfSettingAtIndex(std::size_t index,
                                                                         std::size_t origIndex) {
  ZQCapability::prepareSettingAtIndexAsCopyOfSettingAtIndex(index, origIndex);
  auto copy = mutableSettingAtIndex(index);
  if (!copy || origIndex >= numberOfSettings()) return;
  const SettingPtr source = settingAtIndex(origIndex);
  if (auto numeric = asNumeric(colorParameter(*source)))
    copy->setObjectForParameter(kColor,
                                ZQParameterValue(ZQColor::numericColorWithNumber(numeric->number() + 1)));
  if (auto name = source->stringForParameter(kSettingParameterName))
    copy->setObjectForParameter(kSettingParameterName, ZQParameterValue(incrementedName(*name)));
}

// ---------------------------------------------------------------------------
// Colour filters, green saturation, cross-fades

void ZQColorFilterCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  prepareInitialBeamIndexes();
  if (auto other = firstOtherCapabilityOfOwnKind()) replaceSettingsWithCopiesOf(*other);
}

void ZQColorFilterCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  if (auto setting = mutableSettingAtIndex(index))
    setting->setIntegerForParameter(hasSettingWithParameter(kSettingParameterMode, 0) ? 1 : 0,
                                    kSettingParameterMode);
}

bool ZQColorFilterCapability::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!ZQCapability::initWithCoder(coder)) return false;
  // Filters written before the modes existed: every setting is mode 0.
  Settings list = settings();
  bool changed = false;
  for (auto& setting : list) {
    if (setting->objectForParameter(kSettingParameterMode)) continue;
    auto parameters = setting->parameters();
    parameters.insert_or_assign(std::string(kSettingParameterMode), ZQParameterValue(0));
    setting = ZQSetting::settingWithRange(setting->range(), std::move(parameters));
    changed = true;
  }
  if (changed) setSettings(std::move(list));
  return true;
}

void ZQColorFilterFineCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  prepareBeamIndexesOfCoarseCapability();
}

void ZQGreenSaturationCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  prepareInitialBeamIndexes();
  if (auto other = firstOtherCapabilityOfOwnKind()) replaceSettingsWithCopiesOf(*other);
}

void ZQGreenSaturationCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  auto setting = mutableSettingAtIndex(index);
  if (!setting) return;
  std::int64_t mode = 0;
  for (std::int64_t candidate : {3, 0, 1}) {
    if (!hasSettingWithParameter(kSettingParameterMode, candidate)) {
      mode = candidate;
      break;
    }
  }
  setting->setIntegerForParameter(mode, kSettingParameterMode);
}

void ZQGreenSaturationFineCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  prepareBeamIndexesOfCoarseCapability();
}

void ZQXfadeToColorCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  prepareInitialBeamIndexes();
  auto other = firstOtherCapabilityOfOwnKind();
  auto own = mutableSettingAtIndex(0);
  if (!other || !own) return;
  auto otherSetting = other->setting();
  own->setObjectForParameter("transform",
                             otherSetting ? otherSetting->objectForParameter("transform") : std::nullopt);
}

void ZQXfadeToColorFineCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  prepareBeamIndexesOfCoarseCapability();
}

}  // namespace tarnovel
