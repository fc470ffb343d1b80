#include "app/excon/model/ExconTables.h"

#include "TarnovelBase/Property.h"
#include "app/document/BindingsStore.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"

#include <fmt/format.h>
#include <algorithm>
#include <array>

namespace tarnovel {

namespace {

std::size_t triggerTypeIndex(TriggerType type) {
  const auto raw = static_cast<std::int64_t>(type);
  if (raw < 0 || raw > 2) platform::fatal(fmt::format("{} is not a trigger type", raw));
  return static_cast<std::size_t>(raw);
}

std::size_t categoryIndex(std::string_view categoryID) {
  const auto& ids = bindingsCategoryIDs();
  auto found = std::find(ids.begin(), ids.end(), categoryID);
  if (found == ids.end())
    platform::fatal(fmt::format("\"{}\" is not a bindings category identifier", categoryID));
  return static_cast<std::size_t>(found - ids.begin());
}

// What a fader or a wheel drives continuously; a button cannot.
constexpr std::array<std::string_view, 6> kContinuousActionTypes = {
    "ChangeCueIntensity",  "XfadeCuelist",    "ChangeCueModifier",
    "ChangeFrameModifier", "MasterIntensity", "SetBeat"};
// What follows the movement of a fader or a wheel besides the continuous
// actions: the property of the selected fixtures.
constexpr std::string_view kChangeFixtureProperty = "ChangeFixtureProperty";

// Keys of the bindable standard properties that offer a list of choices;
// every other key of the list below is a range.
constexpr std::array<std::string_view, 22> kOptionPropertyKeys = {"on",
                                                                  "infinitePanMode",
                                                                  "infiniteTiltMode",
                                                                  "shutterState",
                                                                  "color0",
                                                                  "color1",
                                                                  "color2",
                                                                  "speedMode",
                                                                  "gobo0",
                                                                  "goboRotationMode0",
                                                                  "goboShakeMode0",
                                                                  "gobo1",
                                                                  "goboRotationMode1",
                                                                  "goboShakeMode1",
                                                                  "gobo2",
                                                                  "goboRotationMode2",
                                                                  "goboShakeMode2",
                                                                  "prismType0",
                                                                  "prismRotationMode0",
                                                                  "prismType1",
                                                                  "prismRotationMode1",
                                                                  "frostState"};

// The stored properties in their order, with the colour spelt out as hue,
// saturation and brightness; the lamp and command properties are driven by
// no binding.
const std::vector<std::string>& standardPropertyKeys() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> all;
    for (std::size_t raw = 0; raw < standardPropertyCount; ++raw) {
      const auto key = stringValue(static_cast<StandardProperty>(raw));
      if (key == "color")
        all.insert(all.end(), {"hue", "saturation", "brightness"});
      else if (key != "lampState" && key != "commandIndex")
        all.emplace_back(key);
    }
    return all;
  }();
  return keys;
}

}  // namespace

std::optional<TriggerType> triggerTypeFromRaw(std::int64_t raw) {
  if (raw < 0 || raw > 2) return std::nullopt;
  return static_cast<TriggerType>(raw);
}

const std::vector<std::string>& allExconActionTypes() {
  static const std::vector<std::string> types = [] {
    std::vector<std::string> all;
    for (const auto& type : actionTypesInMenuOrder())
      if (!type.empty()) all.push_back(type);
    return all;
  }();
  return types;
}

const std::vector<std::string>& actionTypesInMenuOrder() {
  static const std::vector<std::string> types = {"TogglePreset",
                                                 "DeactivateAllPresets",
                                                 "ToggleSequence",
                                                 "StopAllSequences",
                                                 "",
                                                 "ToggleCue",
                                                 "PreviousNextCue",
                                                 "StartStopCuelist",
                                                 "PauseResumeCuelist",
                                                 "NextCue",
                                                 "PreviousCue",
                                                 "XfadeCuelist",
                                                 "ChangeCueIntensity",
                                                 "ChangeCueModifier",
                                                 "ResetCueModifier",
                                                 "ChangeFrameModifier",
                                                 "ResetFrameModifier",
                                                 "DeactivateCuesInFrame",
                                                 "DeactivateAllCues",
                                                 "SelectLivePage",
                                                 "",
                                                 "SelectFixtures",
                                                 "ChangeFixtureProperty",
                                                 "ClearOverrides",
                                                 "",
                                                 "BlindMode",
                                                 "FreezeOutput",
                                                 "",
                                                 "MasterIntensity",
                                                 "TapBeat",
                                                 "SyncBeat",
                                                 "SyncDownbeat",
                                                 "SetBeat",
                                                 "HalveBeat",
                                                 "DoubleBeat",
                                                 "",
                                                 "SelectConfiguration",
                                                 "Shift"};
  return types;
}

const std::vector<std::string>& bindingsCategoryIDs() {
  static const std::vector<std::string> ids = {std::string(kDMXBindingsCategoryID),
                                               std::string(kMIDIBindingsCategoryID),
                                               std::string(kKeyBindingsCategoryID)};
  return ids;
}

bool isBindingsCategoryID(std::string_view identifier) {
  const auto& ids = bindingsCategoryIDs();
  return std::find(ids.begin(), ids.end(), identifier) != ids.end();
}

std::string bindingsCategoryDisplayName(std::string_view categoryID) {
  static constexpr std::array<std::string_view, 3> keys = {"ExternalControlCategoryName-DMXIn",
                                                           "ExternalControlCategoryName-MIDI",
                                                           "ExternalControlCategoryName-Keyboard"};
  return platform::localizedString(keys[categoryIndex(categoryID)]);
}

std::string bindingsCategoryIconName(std::string_view categoryID) {
  static constexpr std::array<std::string_view, 3> names = {"Excon/DMXCategory", "Excon/MIDICategory",
                                                            "Excon/KeyCategory"};
  return std::string(names[categoryIndex(categoryID)]);
}

std::string displayNameForActionType(std::string_view actionType) {
  if (actionType == "ClearOverrides") return platform::localizedString("MenuItem-ClearProperties");
  if (actionType == "BlindMode") return platform::localizedString("Action-BlindMode");
  if (actionType == "FreezeOutput") return platform::localizedString("Action-FreezeOutput");
  if (auto text = platform::localizedStringIfPresent(fmt::format("ExconActionName-{}", actionType)))
    return *text;
  return platform::localizedString("ExconActionName-Unknown");
}

std::optional<std::string> iconForActionType(std::string_view actionType) {
  const auto& all = allExconActionTypes();
  if (std::find(all.begin(), all.end(), actionType) == all.end()) return std::nullopt;
  return fmt::format("Excon/Action-{}", actionType);
}

std::string triggerTypeDisplayName(TriggerType type) {
  static constexpr std::array<std::string_view, 3> keys = {"ExternalControlTriggerType-Button",
                                                           "ExternalControlTriggerType-Fader",
                                                           "ExternalControlTriggerType-Wheel"};
  return platform::localizedString(keys[triggerTypeIndex(type)]);
}

std::string triggerTypeIconName(TriggerType type) {
  static constexpr std::array<std::string_view, 3> names = {"Excon/ButtonTrigger", "Excon/FaderTrigger",
                                                            "Excon/WheelTrigger"};
  return std::string(names[triggerTypeIndex(type)]);
}

std::string triggerTypeSelectedIconName(TriggerType type) {
  return triggerTypeIconName(type) + "-Selected";
}

bool triggerTypeIsSupportedInCategory(TriggerType type, std::string_view categoryID) {
  const auto category = categoryIndex(categoryID);
  switch (triggerTypeIndex(type)) {
    case 0:
      return true;
    case 1:
      return category != 2;
    default:
      return category == 1;
  }
}

bool actionTypeIsApplicableForTriggerType(std::string_view actionType, TriggerType type) {
  const auto& all = allExconActionTypes();
  if (std::find(all.begin(), all.end(), actionType) == all.end()) return false;
  const bool continuous = std::find(kContinuousActionTypes.begin(), kContinuousActionTypes.end(),
                                    actionType) != kContinuousActionTypes.end();
  if (triggerTypeIndex(type) == 0) return !continuous;
  return continuous || actionType == kChangeFixtureProperty;
}

bool isBindableStandardPropertyKey(std::string_view key) {
  const auto& keys = standardPropertyKeys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool fixturePropertyIsApplicableForTriggerType(std::string_view property, TriggerType type) {
  const auto index = triggerTypeIndex(type);
  if (property.starts_with("custom")) return true;
  if (!isBindableStandardPropertyKey(property)) return false;
  const bool options = std::find(kOptionPropertyKeys.begin(), kOptionPropertyKeys.end(), property) !=
                       kOptionPropertyKeys.end();
  return options ? index == 0 : index != 0;
}

}  // namespace tarnovel
