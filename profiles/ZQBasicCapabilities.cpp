#include "profiles/ZQBasicCapabilities.h"

#include "platform/archive/KeyedUnarchiver.h"
#include "profiles/ZQCapabilityKindDefinition.h"

namespace tarnovel {

namespace {
constexpr ZQCapabilityTraits kMultipleWithBeams{.allowsMultipleCapabilities = true,
                                                .allowsBeamSelection = true};
constexpr ZQCapabilityTraits kFullChannelWithBeams{
    .allowsMultipleCapabilities = true, .allowsBeamSelection = true, .wantsFullChannel = true};
constexpr ZQCapabilityTraits kMultipleSettingsWithBeams{
    .allowsMultipleCapabilities = true, .allowsMultipleSettings = true, .allowsBeamSelection = true};
constexpr ZQCapabilityTraits kMultipleSettings{.allowsMultipleSettings = true};
constexpr ZQCapabilityTraits kFullChannel{.wantsFullChannel = true};

constexpr std::string_view kMode = kSettingParameterMode;
constexpr std::string_view kOn = "on";
constexpr std::string_view kTransformation = "transformation";
constexpr std::string_view kStyle = "style";
}  // namespace

ZQ_DEFINE_CAPABILITY_KIND(ZQIntensityCapability, {.traits = kMultipleWithBeams})
ZQ_DEFINE_CAPABILITY_KIND(ZQIntensityFineCapability, {.traits = kFullChannelWithBeams})
ZQ_DEFINE_CAPABILITY_KIND(ZQPanCapability,
                          {.traits = kFullChannelWithBeams, .localizedNameKey = "CapabName-Pan-Long"})
ZQ_DEFINE_CAPABILITY_KIND(ZQPanFineCapability, {.traits = kFullChannelWithBeams})
ZQ_DEFINE_CAPABILITY_KIND(ZQTiltCapability,
                          {.traits = kFullChannelWithBeams, .localizedNameKey = "CapabName-Tilt-Long"})
ZQ_DEFINE_CAPABILITY_KIND(ZQTiltFineCapability, {.traits = kFullChannelWithBeams})
ZQ_DEFINE_CAPABILITY_KIND(ZQInfinitePanCapability, {.traits = kMultipleSettingsWithBeams})
ZQ_DEFINE_CAPABILITY_KIND(ZQInfiniteTiltCapability, {.traits = kMultipleSettingsWithBeams})
ZQ_DEFINE_CAPABILITY_KIND(ZQPanTiltSpeedCapability, {.traits = kMultipleSettings})
ZQ_DEFINE_CAPABILITY_KIND(ZQFocusCapability, {})
ZQ_DEFINE_CAPABILITY_KIND(ZQFocusFineCapability, {.traits = kFullChannel})
ZQ_DEFINE_CAPABILITY_KIND(ZQZoomCapability, {})
ZQ_DEFINE_CAPABILITY_KIND(ZQZoomFineCapability, {.traits = kFullChannel})
ZQ_DEFINE_CAPABILITY_KIND(ZQFogCapability, {})
ZQ_DEFINE_CAPABILITY_KIND(ZQIrisCapability, {.traits = kMultipleSettings})
ZQ_DEFINE_CAPABILITY_KIND(ZQIrisFineCapability, {.traits = kFullChannel})
ZQ_DEFINE_CAPABILITY_KIND(ZQFrostCapability, {.traits = kMultipleSettings})
ZQ_DEFINE_CAPABILITY_KIND(ZQFrostFineCapability, {.traits = kFullChannel})
ZQ_DEFINE_CAPABILITY_KIND(ZQLampCapability,
                          {.traits = {.allowsMultipleCapabilities = true, .allowsMultipleSettings = true}})
ZQ_DEFINE_CAPABILITY_KIND(ZQOnOffCapability, {.traits = kMultipleSettings})
ZQ_DEFINE_CAPABILITY_KIND(ZQShutterStrobeCapability, {.traits = kMultipleSettingsWithBeams})

// ---- Intensity, pan and tilt

void ZQIntensityCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  prepareInitialBeamIndexes();
}

void ZQIntensityFineCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  prepareBeamIndexesOfCoarseCapability();
}

void ZQPanCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  prepareInitialBeamIndexes();
}

void ZQPanFineCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  prepareInitialBeamIndexes();
}

void ZQTiltCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  prepareInitialBeamIndexes();
}

void ZQTiltFineCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  prepareInitialBeamIndexes();
}

// ---- Modes of new settings

namespace {
void setMode(const std::shared_ptr<ZQMutableSetting>& setting, std::int64_t mode) {
  if (setting) setting->setIntegerForParameter(mode, kMode);
}
}  // namespace

void ZQInfinitePanCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  setMode(mutableSettingAtIndex(index), 0);
}

void ZQInfiniteTiltCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  setMode(mutableSettingAtIndex(index), 0);
}

void ZQIrisCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  setMode(mutableSettingAtIndex(index), 0);
}

bool ZQIrisCapability::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!ZQCapability::initWithCoder(coder)) return false;
  // Only a plain first setting is kept of what older versions stored.
  const Settings list = settings();
  if (list.size() == 1 && list.front()->integerForParameter(kMode) == 0) return true;
  Settings kept;
  if (!list.empty() && list.front()->integerForParameter(kMode) == 0) kept.push_back(list.front());
  setSettings(std::move(kept));
  return true;
}

void ZQFrostCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  const bool onFollowsOff = hasSettingWithParameter(kMode, 10) && !hasSettingWithParameter(kMode, 11);
  setMode(mutableSettingAtIndex(index), onFollowsOff ? 11 : 0);
}

void ZQLampCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  auto setting = mutableSettingAtIndex(index);
  if (!setting) return;
  if (index == 0) setting->setRange({0, 127});
  setting->setBoolForParameter(!hasSettingWithParameter(kOn, true), kOn);
}

void ZQOnOffCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  auto setting = mutableSettingAtIndex(index);
  if (!setting) return;
  if (index == 0) setting->setRange({0, 127});
  setting->setBoolForParameter(hasSettingWithParameter(kOn, false), kOn);
}

void ZQPanTiltSpeedCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  auto setting = mutableSettingAtIndex(index);
  if (!setting) return;
  const SettingPtr previous = index > 0 && index - 1 < numberOfSettings() ? settings()[index - 1] : nullptr;
  std::int64_t mode = 1;
  std::optional<DMXRange> range;  // none: the default range stays
  if (previous) {
    const std::uint8_t previousMax = previous->range().max;
    switch (previous->integerForParameter(kMode)) {
      case 1:
        mode = 10;
        if (previousMax == 225) range = DMXRange{226, 235};
        break;
      case 10:
        mode = 11;
        if (previousMax == 235) range = DMXRange{236, 245};
        break;
      case 11:
        mode = 0;
        if (previousMax == 235) range = DMXRange{236, 255};
        break;
      default:
        break;
    }
  }
  setMode(setting, mode);
  if (range) setting->setRange(*range);
  setting->setIntegerForParameter(1, kTransformation);
}

// ---- Shutter and strobe

void ZQShutterStrobeCapability::prepareCapability() {
  ZQCapability::prepareCapability();
  prepareInitialBeamIndexes();
  if (auto other = firstOtherCapabilityOfOwnKind()) replaceSettingsWithCopiesOf(*other);
}

void ZQShutterStrobeCapability::prepareSettingAtIndex(std::size_t index) {
  ZQCapability::prepareSettingAtIndex(index);
  std::int64_t mode = 1;                                                                  // open
  if (hasSettingWithParameter(kMode, 1) && !hasSettingWithParameter(kMode, 2)) mode = 2;  // strobe
  setMode(mutableSettingAtIndex(index), mode);
}

bool ZQShutterStrobeCapability::initWithCoder(platform::KeyedUnarchiver& coder) {
  if (!ZQCapability::initWithCoder(coder)) return false;
  // Random strobes were once strobes of style 1.
  Settings list = settings();
  bool changed = false;
  for (auto& setting : list) {
    if (setting->integerForParameter(kMode) != 2 || setting->integerForParameter(kStyle) != 1) continue;
    auto parameters = setting->parameters();
    parameters.insert_or_assign(std::string(kMode), ZQParameterValue(10));
    parameters.erase(std::string(kStyle));
    parameters.erase(std::string("minSpeed"));
    parameters.erase(std::string("maxSpeed"));
    setting = ZQSetting::settingWithRange(setting->range(), std::move(parameters));
    changed = true;
  }
  if (changed) setSettings(std::move(list));
  return true;
}

}  // namespace tarnovel
