// The archived form of a cue ("ZQCue"), inside the project's archive:
//   "UUID" "name"
//   "presets"                    the contents (shared nodes by reference)
//   "orphanPresetsGroup"         the group of the cue's own presets
//   "priority" "holdDuration" "fadeDuration" "fadeInDuration" "fadeOutDuration"
//   "fadeConfigurationData"      binary property lists, each only when
//   "fadeInConfigurationData"    not the default configuration
//   "fadeOutConfigurationData"
//   "intensity" "activateAtStartup" "activateAtShutdown" "requiresUnlockedApp"
//   "excludeFromLiveTriggers"
//   "active"                     the preview controller's state
//   "intensityFeatures"          set of texts, or null
//   "metaModifiers"              {name: value} of the visible meta modifiers
//   "activeSpeedModifiers"       set of Modifier names
//   "metaModifierDefaults"       {name: value} of the stored defaults
// Older cues have no meta modifiers but "speed", the value of their speed
// control; projects before 5.3 keep each configuration as a keyed archive.

#include "TarnovelBase/ZQCompareVersionStrings.h"
#include "app/document/ZQPresetListNode.h"
#include "app/playback/Cue.h"
#include "app/playback/CueOutputController.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/Sequence.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Log.h"

#include <array>
#include <cmath>

namespace tarnovel {

namespace {

constexpr std::array<std::string_view, 3> kConfigurationKeys{
    "fadeConfigurationData", "fadeInConfigurationData", "fadeOutConfigurationData"};

}  // namespace

void Cue::encodeWithCoder(platform::KeyedArchiver& coder) const {
  // A configuration that cannot be encoded is logged and left out, and so
  // are those after it: the cue reads back with default curves there.
  std::array<std::optional<platform::Data>, 3> configurationData;
  const std::array<const FadeConfiguration*, 3> configurations{
      fadeConfiguration_.get(), fadeInConfiguration_.get(), fadeOutConfiguration_.get()};
  for (std::size_t i = 0; i < configurations.size(); ++i) {
    if (configurations[i]->isDefault()) continue;
    auto data = configurations[i]->propertyListData();
    if (!data) {
      platform::Logger::main().fault("*** Caught error while encoding FadeConfiguration: {}",
                                     data.error().description());
      break;
    }
    configurationData[i] = std::move(*data);
  }

  coder.encodeUUID(uuid(), "UUID");
  coder.encodeString(name(), "name");
  coder.encodeArrayOfObjects(contents(), "presets");
  coder.encodeObject(orphanPresetsGroup_, "orphanPresetsGroup");
  coder.encodeInt64(priority(), "priority");
  coder.encodeDouble(holdDuration(), "holdDuration");
  coder.encodeDouble(fadeDuration(), "fadeDuration");
  coder.encodeDouble(fadeInDuration(), "fadeInDuration");
  coder.encodeDouble(fadeOutDuration(), "fadeOutDuration");
  for (std::size_t i = 0; i < configurationData.size(); ++i)
    if (configurationData[i]) coder.encodeData(*configurationData[i], kConfigurationKeys[i]);
  coder.encodeDouble(intensity(), "intensity");
  coder.encodeBool(activateAtStartup_, "activateAtStartup");
  coder.encodeBool(activateAtShutdown_, "activateAtShutdown");
  coder.encodeBool(requiresUnlockedApp_, "requiresUnlockedApp");
  coder.encodeBool(excludeFromLiveTriggers_, "excludeFromLiveTriggers");
  const auto preview = controllerForPreview();
  coder.encodeBool(preview ? preview->isActive() : isActive_, "active");
  if (auto features = intensityFeatures())
    coder.encodeValue(platform::ArchiveValue::setOf(*features), "intensityFeatures");
  else
    coder.encodeNil("intensityFeatures");
  // Only the visible modifiers' values are kept, at their neutral value
  // where none is stored.
  OutputableMetaModifiers::NamedValues visible;
  for (const MetaModifier modifier : visibleMetaModifiers())
    visible.emplace(std::string(stringValue(modifier)), metaModifiers_->value(modifier));
  coder.encodeValue(archiveValueOfNamedValues(visible), "metaModifiers");
  std::vector<std::string> speedModifiers;
  for (const Modifier modifier : activeSpeedModifiers()) speedModifiers.emplace_back(stringValue(modifier));
  coder.encodeValue(platform::ArchiveValue::setOf(speedModifiers), "activeSpeedModifiers");
  coder.encodeValue(archiveValueOfNamedValues(metaModifierDefaults_->namedValues()), "metaModifierDefaults");
}

bool Cue::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::ValueClass;
  setUp({});
  if (auto group = coder.decodeObjectOfClass<ZQRootPresetGroup>("orphanPresetsGroup")) {
    orphanPresetsGroup_ = std::move(group);
    orphanPresetsGroup_->setCue(sharedCue());
  }
  if (auto uuid = coder.decodeUUID("UUID", platform::OnRefusal::readAsMissing)) {
    setUUID(*uuid);
  } else {
    // Only damaged data lacks it; the cue keeps the new identity it was made with.
    platform::Logger::main().error(
        "*** WARNING: A cue archive without \"UUID\" was read; the cue gets a new one.");
  }
  name_.setValue(coder.decodeString("name").value_or(""));
  {
    const auto value = coder.decodeValue(
        "presets", {ValueClass::array, platform::classOf<Preset>(), platform::classOf<Sequence>()});
    Contents contents;
    if (const auto* items = value.arrayValue()) {
      for (const auto& item : *items)
        if (auto node = item.objectAs<ZQPresetListNode>()) contents.push_back(std::move(node));
    }
    storeContents(std::move(contents));
  }
  if (coder.containsValueForKey("priority")) setPriority(coder.decodeInt64("priority"));
  setHoldDuration(coder.decodeDouble("holdDuration"));
  setFadeDuration(coder.decodeDouble("fadeDuration"));
  setFadeInDuration(coder.decodeDouble("fadeInDuration"));
  setFadeOutDuration(coder.decodeDouble("fadeOutDuration"));

  const bool before5_3 = platform::DecodingContext::boolean("ZQDocumentCreatedBefore5_3").value_or(false);
  std::array<std::shared_ptr<FadeConfiguration>, 3> decoded;
  for (std::size_t i = 0; i < kConfigurationKeys.size(); ++i) {
    if (!coder.containsValueForKey(kConfigurationKeys[i])) continue;
    auto data = coder.decodeData(kConfigurationKeys[i], platform::OnRefusal::readAsMissing);
    if (!data) continue;
    if (before5_3) {
      decoded[i] = FadeConfiguration::fromLegacyArchiveData(*data);
    } else if (auto configuration = FadeConfiguration::fromPropertyListData(*data)) {
      decoded[i] = std::move(*configuration);
    } else {
      platform::Logger::main().fault("*** Caught error while decoding FadeConfiguration: {}",
                                     configuration.error().description());
    }
  }
  setFadeConfigurations(decoded[0], decoded[1], decoded[2]);

  if (coder.containsValueForKey("intensity")) intensity_.setValue(coder.decodeDouble("intensity"));
  activateAtStartup_ = coder.decodeBool("activateAtStartup");
  activateAtShutdown_ = coder.decodeBool("activateAtShutdown");
  requiresUnlockedApp_ = coder.decodeBool("requiresUnlockedApp");
  excludeFromLiveTriggers_ = coder.decodeBool("excludeFromLiveTriggers");
  if (auto preview = controllerForPreview())
    preview->setActive(coder.decodeBool("active"), std::nullopt, std::nullopt);
  setIntensityFeatures(
      coder.decodeValue("intensityFeatures", {ValueClass::set, ValueClass::string}).stringSet());

  if (coder.containsValueForKey("metaModifiers")) {
    const auto namedValues = namedValuesFromArchiveValue(
        coder.decodeValue("metaModifiers", {ValueClass::dictionary, ValueClass::string, ValueClass::number}));
    metaModifiers_->setNamedValues(namedValues);
    std::set<MetaModifier> visible;
    for (const auto& [name, value] : namedValues)
      if (auto modifier = metaModifierFromName(name)) visible.insert(*modifier);
    setVisibleMetaModifiers(std::move(visible));
    std::set<Modifier> speedModifiers;
    if (coder.containsValueForKey("activeSpeedModifiers")) {
      if (auto names =
              coder.decodeValue("activeSpeedModifiers", {ValueClass::set, ValueClass::string}).stringSet())
        for (const auto& name : *names)
          if (auto modifier = modifierFromName(name)) speedModifiers.insert(*modifier);
    } else {
      platform::Logger::main().error(
          "*** WARNING: The cue \"{}\" has meta modifiers but no \"activeSpeedModifiers\"; it drives none.",
          name());
    }
    setActiveSpeedModifiers(std::move(speedModifiers));
    if (coder.containsValueForKey("metaModifierDefaults"))
      metaModifierDefaults_->setNamedValues(namedValuesFromArchiveValue(coder.decodeValue(
          "metaModifierDefaults", {ValueClass::dictionary, ValueClass::string, ValueClass::number})));
  } else if (needsSpeedControlMigration()) {
    const double speed = coder.decodeDouble("speed");
    metaModifiers_->setValue(std::isnan(speed) ? std::nullopt : std::optional<double>(speed),
                             MetaModifier::speed);
    setVisibleMetaModifiers({MetaModifier::speed});
    setActiveSpeedModifiers({Modifier::sequenceSpeed, Modifier::effectSpeed});
    didMigrateSpeedControl_ = true;
  }

  if (containsBeatControlledObject()) {
    if (auto creator = platform::DecodingContext::string("ZQDocumentCreatorVersion");
        creator && ZQCompareVersionStrings(*creator, "3.3") < 0) {
      auto visible = visibleMetaModifiers();
      if (visible.insert(MetaModifier::beatMultiplier).second) setVisibleMetaModifiers(std::move(visible));
    }
  }
  if (intensity() < 1)
    for (auto* controller : cueControllers()) controller->updateIntensity();
  installFadeConfigurationHooks();
  return true;
}

}  // namespace tarnovel
