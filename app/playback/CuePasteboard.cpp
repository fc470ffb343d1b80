// The pasteboard form of a cue (".tarnovel.cue"): a property-list dictionary
// with the cue's settings by value, its own presets as an embedded keyed
// archive ("orphanPresetsGroup") and every shared preset or sequence by its
// UUID ("contents"). Reading makes a new cue in the current project and
// finds the shared objects in that project's preset list by UUID.
//
// The dictionary is outside input: every entry is checked for its type, and
// a dictionary that lacks an entry every writer writes ("holdDuration",
// "fadeDuration", the four flags, the lists) makes no cue.

#include "app/document/CurrentProject.h"
#include "app/document/Document.h"
#include "app/document/PasteboardKind.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/PresetList.h"
#include "app/document/ZQPresetListNode.h"
#include "app/playback/Cue.h"
#include "app/playback/FadeConfiguration.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/core/Version.h"
#include "platform/log/Log.h"

#include <array>

namespace tarnovel {

namespace {

using platform::CodingDictionary;
using platform::CodingValue;

std::optional<std::vector<std::string>> stringArray(const CodingValue* value) {
  if (!value) return std::nullopt;
  const auto* array = value->arrayValue();
  if (!array) return std::nullopt;
  std::vector<std::string> strings;
  for (const auto& item : *array) {
    const auto* text = item.stringValue();
    if (!text) return std::nullopt;
    strings.push_back(*text);
  }
  return strings;
}

std::optional<OutputableMetaModifiers::NamedValues> namedValues(const CodingValue* value) {
  if (!value) return std::nullopt;
  const auto* dictionary = value->dictionaryValue();
  if (!dictionary) return std::nullopt;
  OutputableMetaModifiers::NamedValues values;
  for (const auto& [name, entry] : *dictionary) {
    auto number = entry.realValue();
    if (!number) return std::nullopt;
    values.emplace(name, *number);
  }
  return values;
}

CodingValue stringsValue(const auto& strings) {
  CodingValue::Array array;
  for (const auto& text : strings) array.emplace_back(std::string(text));
  return CodingValue(std::move(array));
}

CodingValue namedValuesValue(const OutputableMetaModifiers::NamedValues& values) {
  CodingDictionary dictionary;
  for (const auto& [name, value] : values) dictionary.set(name, value);
  return CodingValue(std::move(dictionary));
}

}  // namespace

std::vector<std::string> Cue::writableTypesForPasteboard() const {
  return {pasteboardType(), std::string(kPlainStringPasteboardType)};
}

std::vector<std::string> Cue::readableTypesForPasteboard() {
  return {pasteboardType()};
}

std::optional<CodingValue> Cue::cuePropertyList() const {
  return pasteboardPropertyListForType(pasteboardType());
}

std::optional<CodingValue> Cue::pasteboardPropertyListForType(std::string_view type) const {
  if (type == kPlainStringPasteboardType) return CodingValue(name());
  if (type != pasteboardType()) return std::nullopt;

  auto presets = platform::KeyedArchiver::archivedData(orphanPresetsGroup_);
  if (!presets) {
    platform::Logger::main().fault("ERROR: Failed to encode presets in cue \"{}\": {}", description(),
                                   presets.error().debugDescription());
    return std::nullopt;
  }
  std::array<platform::Data, 3> configurations;
  const std::array<const FadeConfiguration*, 3> sources{fadeConfiguration_.get(), fadeInConfiguration_.get(),
                                                        fadeOutConfiguration_.get()};
  for (std::size_t i = 0; i < sources.size(); ++i) {
    auto data = sources[i]->propertyListData();
    if (!data) {
      platform::Logger::main().fault("*** Caught error while encoding FadeConfiguration: {}",
                                     data.error().description());
      return std::nullopt;
    }
    configurations[i] = std::move(*data);
  }

  CodingDictionary list;
  list.set("version", std::string(platform::kBuildVersion));
  std::vector<std::string> uuids;
  for (const auto& node : contents())
    if (auto uuid = node->uuid()) uuids.push_back(uuid->uuidString());
  list.set("contents", stringsValue(uuids));
  list.set("orphanPresetsGroup", std::move(*presets));
  list.set("fadeConfiguration", std::move(configurations[0]));
  list.set("fadeInConfiguration", std::move(configurations[1]));
  list.set("fadeOutConfiguration", std::move(configurations[2]));
  if (auto features = intensityFeatures()) list.set("intensityFeatures", stringsValue(*features));
  std::vector<std::string_view> visible, speed;
  for (const MetaModifier modifier : visibleMetaModifiers()) visible.push_back(stringValue(modifier));
  for (const Modifier modifier : activeSpeedModifiers()) speed.push_back(stringValue(modifier));
  list.set("visibleMetaModifiers", stringsValue(visible));
  list.set("activeSpeedModifiers", stringsValue(speed));
  list.set("metaModifiers", namedValuesValue(metaModifiers_->namedValues()));
  list.set("metaModifierDefaults", namedValuesValue(metaModifierDefaults_->namedValues()));
  if (const auto cueName = name(); !cueName.empty()) list.set("name", cueName);
  list.set("priority", priority());
  list.set("holdDuration", holdDuration());
  list.set("fadeDuration", fadeDuration());
  list.set("fadeInDuration", fadeInDuration());
  list.set("fadeOutDuration", fadeOutDuration());
  list.set("intensity", intensity());
  list.set("activateAtStartup", activateAtStartup_);
  list.set("activateAtShutdown", activateAtShutdown_);
  list.set("requiresUnlockedApp", requiresUnlockedApp_);
  list.set("excludeFromLiveTriggers", excludeFromLiveTriggers_);
  return CodingValue(std::move(list));
}

std::shared_ptr<Cue> Cue::initFromPropertyList(const CodingValue& propertyList, std::string_view type) {
  if (type != pasteboardType()) return nullptr;
  const CodingDictionary* list = propertyList.dictionaryValue();
  if (!list) return nullptr;

  // Everything is checked before the cue is made, so a refused list leaves
  // nothing behind.
  const CodingValue* presetsEntry = list->find("orphanPresetsGroup");
  const platform::Data* presetsData = presetsEntry ? presetsEntry->dataValue() : nullptr;
  if (!presetsData) return nullptr;
  const auto contentUUIDs = stringArray(list->find("contents"));
  const auto visibleNames = stringArray(list->find("visibleMetaModifiers"));
  const auto speedNames = stringArray(list->find("activeSpeedModifiers"));
  const CodingValue* featuresEntry = list->find("intensityFeatures");
  const auto featureNames = stringArray(featuresEntry);
  if (!contentUUIDs || !visibleNames || !speedNames || (featuresEntry && !featureNames)) return nullptr;
  const auto modifierValues = namedValues(list->find("metaModifiers"));
  const auto modifierDefaults = namedValues(list->find("metaModifierDefaults"));
  if (!modifierValues || !modifierDefaults) return nullptr;

  const auto number = [list](std::string_view key) -> std::optional<double> {
    const CodingValue* entry = list->find(key);
    return entry ? entry->realValue() : std::nullopt;
  };
  const auto flag = [list](std::string_view key) -> std::optional<bool> {
    const CodingValue* entry = list->find(key);
    return entry ? entry->boolValue() : std::nullopt;
  };
  const CodingValue* nameEntry = list->find("name");
  if (nameEntry && !nameEntry->stringValue()) return nullptr;
  const CodingValue* priorityEntry = list->find("priority");
  const auto priority = priorityEntry ? priorityEntry->int64Value() : std::optional<std::int64_t>(5);
  const auto hold = number("holdDuration"), fade = number("fadeDuration");
  const auto fadeIn = list->contains("fadeInDuration") ? number("fadeInDuration") : std::optional<double>(0);
  const auto fadeOut =
      list->contains("fadeOutDuration") ? number("fadeOutDuration") : std::optional<double>(0);
  const auto intensity = list->contains("intensity") ? number("intensity") : std::optional<double>(1);
  const auto startup = flag("activateAtStartup"), shutdown = flag("activateAtShutdown");
  const auto unlocked = flag("requiresUnlockedApp"), excluded = flag("excludeFromLiveTriggers");
  if (!priority || !hold || !fade || !fadeIn || !fadeOut || !intensity || !startup || !shutdown ||
      !unlocked || !excluded)
    return nullptr;

  auto decodedGroup = platform::KeyedUnarchiver::unarchivedObjectOfClass<ZQRootPresetGroup>(*presetsData);
  if (!decodedGroup) {
    platform::Logger::main().fault("ERROR: Failed to decode presets in cue: {}",
                                   decodedGroup.error().debugDescription());
    return nullptr;
  }
  if (!*decodedGroup) return nullptr;

  auto cue = makeWithUserDefaults();
  const auto project = currentProject();
  (*decodedGroup)->setDocument(project);
  auto group = std::static_pointer_cast<ZQRootPresetGroup>((*decodedGroup)->copyWithOptions({}));
  (*decodedGroup)->setDocument(nullptr);
  cue->orphanPresetsGroup_ = group;
  group->setCue(cue);
  // The cue's own presets join the current project (fitted to its fixtures).
  group->setDocument(project);

  Contents contents;
  for (const auto& child : group->childNodes())
    if (auto node = std::dynamic_pointer_cast<ZQPresetListNode>(child)) contents.push_back(std::move(node));
  for (const auto& text : *contentUUIDs) {
    const auto uuid = platform::UUID::fromString(text);
    if (!uuid || !project) continue;
    const auto& presetList = project->presetList();
    std::shared_ptr<ZQPresetListNode> node;
    if (auto preset = std::dynamic_pointer_cast<ZQPresetListNode>(presetList->presetWithUUID(*uuid)))
      node = std::move(preset);
    else if (auto sequence = std::dynamic_pointer_cast<ZQPresetListNode>(presetList->sequenceWithUUID(*uuid)))
      node = std::move(sequence);
    if (node) contents.push_back(std::move(node));
  }

  const std::array<std::string_view, 3> configurationKeys{"fadeConfiguration", "fadeInConfiguration",
                                                          "fadeOutConfiguration"};
  std::array<std::shared_ptr<FadeConfiguration>, 3> configurations;
  for (std::size_t i = 0; i < configurationKeys.size(); ++i) {
    const CodingValue* entry = list->find(configurationKeys[i]);
    const platform::Data* data = entry ? entry->dataValue() : nullptr;
    if (!data) continue;
    if (auto configuration = FadeConfiguration::fromPropertyListData(*data))
      configurations[i] = std::move(*configuration);
    else
      platform::Logger::main().fault("*** Caught error while decoding FadeConfiguration: {}",
                                     configuration.error().description());
  }
  cue->setFadeConfigurations(configurations[0], configurations[1], configurations[2]);
  cue->installFadeConfigurationHooks();
  cue->storeContents(std::move(contents));
  cue->setIntensityFeatures(featureNames ? std::optional<std::set<std::string>>(
                                               std::in_place, featureNames->begin(), featureNames->end())
                                         : std::nullopt);
  std::set<MetaModifier> visible;
  for (const auto& name : *visibleNames)
    if (auto modifier = metaModifierFromName(name)) visible.insert(*modifier);
  cue->setVisibleMetaModifiers(std::move(visible));
  std::set<Modifier> speed;
  for (const auto& name : *speedNames)
    if (auto modifier = modifierFromName(name)) speed.insert(*modifier);
  cue->setActiveSpeedModifiers(std::move(speed));
  cue->metaModifiers_->setNamedValues(*modifierValues);
  cue->metaModifierDefaults_->setNamedValues(*modifierDefaults);

  if (nameEntry) cue->setName(*nameEntry->stringValue());
  cue->setPriority(*priority);
  cue->setHoldDuration(*hold);
  cue->setFadeDuration(*fade);
  cue->setFadeInDuration(*fadeIn);
  cue->setFadeOutDuration(*fadeOut);
  cue->setIntensity(*intensity);
  cue->setActivateAtStartup(*startup);
  cue->setActivateAtShutdown(*shutdown);
  cue->setRequiresUnlockedApp(*unlocked);
  cue->setExcludeFromLiveTriggers(*excluded);
  return cue;
}

}  // namespace tarnovel
