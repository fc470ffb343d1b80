// The archived form of presets (every preset class writes the same keys
// under its own class name):
//   "UUID", "name", "childNodes"  the tree node's keys
//   "fpStore"                     data: the content store's binary property list
//   "duration"                    hold time, only in a clock-timed sequence
//   "length"                      length in beats, only in a beat-controlled sequence
//   "fadeDuration"                only in a sequence that allows individual fade times
//   "fadeConfigurationData"       with "fadeDuration", when the curves are not the default
//   "active"                      the preview controller's state
// Files before 5.3 ("ZQDocumentCreatedBefore5_3" in the decoding context)
// hold the store as an archived object under "valuesStore" and the curves as
// a keyed archive inside "fadeConfigurationData".

#include "FPStorage/FPAdoption.h"
#include "FPStorage/TemporaryFPStore.h"
#include "app/document/ZQAbstractPersistentFPContainer.h"
#include "app/playback/FadeConfiguration.h"
#include "app/playback/Preset.h"
#include "app/playback/PresetServices.h"
#include "app/playback/PresetVariants.h"
#include "app/playback/Sequence.h"
#include "platform/archive/CodableValues.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/log/Log.h"

#include <iostream>
#include <typeinfo>

namespace tarnovel {

namespace {

constexpr std::string_view kCreatedBefore5_3 = "ZQDocumentCreatedBefore5_3";
constexpr std::string_view kExpectsMutableFPStore = "ZQExpectsMutableFPStore";

bool createdBefore5_3() {
  return platform::DecodingContext::boolean(kCreatedBefore5_3).value_or(false);
}

}  // namespace

void Preset::encodeWithCoder(platform::KeyedArchiver& coder) const {
  auto storeData = platform::encodeToPropertyList(fpStore());
  if (!storeData) {
    platform::Logger::main().fault("*** Caught error while encoding FPStore: {}",
                                   storeData.error().description());
    // A preset without its store could not be read back: no archive at all.
    coder.failWithError(platform::codingErrorAsError(storeData.error()));
  }
  std::optional<platform::Data> curvesData;
  if (!fadeConfiguration_->isDefault()) {
    auto encoded = fadeConfiguration_->propertyListData();
    if (!encoded) {
      platform::Logger::main().fault("*** Caught error while encoding FadeConfiguration: {}",
                                     encoded.error().description());
      coder.failWithError(platform::codingErrorAsError(encoded.error()));
    }
    curvesData = std::move(*encoded);
  }
  ZQPresetListNode::encodeWithCoder(coder);
  coder.encodeData(*storeData, "fpStore");
  if (auto sequence = this->sequence()) {
    if (sequence->isBeatControlled())
      coder.encodeInt64(length_, "length");
    else
      coder.encodeDouble(holdDuration_, "duration");
    if (sequence->allowsIndividualFadeTimes()) {
      coder.encodeDouble(fadeDuration_, "fadeDuration");
      if (curvesData) coder.encodeData(*curvesData, "fadeConfigurationData");
    }
  }
  coder.encodeBool(archivedActiveState(), "active");
}

bool Preset::initWithCoder(platform::KeyedUnarchiver& coder) {
  decodeContentStore(coder);
  decodeFadeConfiguration(coder);
  // The tree node's keys; its set-up hooks the store, makes the controllers
  // and observers and computes the beat flags.
  if (!ZQPresetListNode::initWithCoder(coder)) return false;
  if (coder.containsValueForKey("duration")) holdDuration_ = coder.decodeDouble("duration");
  if (coder.containsValueForKey("fadeDuration")) fadeDuration_ = coder.decodeDouble("fadeDuration");
  if (coder.containsValueForKey("length")) length_ = coder.decodeInt64("length");
  if (auto preview = controllerForPreview())
    preview->setActive(coder.decodeBool("active"), std::nullopt, std::nullopt);
  return true;
}

void Preset::decodeContentStore(platform::KeyedUnarchiver& coder) {
  const bool isMutable = usesMutableContentStore();
  if (!createdBefore5_3()) {
    auto data = coder.decodeData("fpStore");
    if (!data) coder.failWithError(TarnovelError::decodingError("Missing FPStore data.").toError());
    auto store = platform::decodeFromPropertyList<std::shared_ptr<PersistentFPStore>>(*data);
    if (!store) {
      platform::Logger::main().fault("*** Caught error while decoding PersistentFPStore: {}",
                                     store.error().description());
      coder.failWithError(platform::codingErrorAsError(store.error()));
    }
    installContentStore(std::move(*store));
    return;
  }
  std::shared_ptr<ZQPersistentFPStore> legacy;
  {
    // Only the overrides preset asks the old wrapper for a mutable store,
    // and only around this one object.
    platform::DecodingContextScope scope;
    if (typeid(*this) == typeid(OverridesPreset))
      scope.set(std::string(kExpectsMutableFPStore), std::any(true));
    legacy = coder.decodeObjectOfClass<ZQPersistentFPStore>("valuesStore");
  }
  if (!legacy) {
    installContentStore(PersistentFPStore::make(isMutable));
    return;
  }
  if (isMutable && !legacy->isMutableKind()) {
    std::cout << "ERROR: The decoded FPStore object for some preset is of unexpected class "
              << platform::codingTypeName(typeid(*legacy)) << ". It will be ignored." << std::endl;
    installContentStore(PersistentFPStore::make(isMutable));
    return;
  }
  auto converted = PersistentFPStore::make(legacy->underlyingFPS(), isMutable);
  if (!converted) {
    const std::string text = tarnovel::description(converted.error());
    platform::Logger::main().fault("*** Caught error while converting TemporaryFPStore: {}", text);
    coder.failWithError(TarnovelError::decodingError(text).toError());
  }
  installContentStore(std::move(*converted));
}

void Preset::decodeFadeConfiguration(platform::KeyedUnarchiver& coder) {
  if (createdBefore5_3()) {
    // Anything unreadable here leaves the default curves.
    auto data = coder.decodeData("fadeConfigurationData", platform::OnRefusal::readAsMissing);
    if (!data) return;
    if (auto configuration = FadeConfiguration::fromLegacyArchiveData(*data))
      fadeConfiguration_ = configuration;
    return;
  }
  auto data = coder.decodeData("fadeConfigurationData");
  if (!data) return;
  auto configuration = FadeConfiguration::fromPropertyListData(*data);
  if (!configuration) {
    platform::Logger::main().fault("*** Caught error while decoding FadeConfiguration: {}",
                                   configuration.error().description());
    return;
  }
  fadeConfiguration_ = std::move(*configuration);
}

}  // namespace tarnovel
