#include "app/document/DocumentStores.h"

#include "app/document/Document.h"
#include "app/document/OutputSession.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringCompare.h"
#include "platform/undo/UndoManager.h"

#include <algorithm>

namespace tarnovel {

void DocumentEffectTemplatesStore::addEffectTemplate(const Template& effectTemplate) {
  auto document = this->document();
  if (!document || !effectTemplate) return;
  auto* undo = document->undoManager();
  if (undo) {
    std::weak_ptr<DocumentEffectTemplatesStore> weakSelf = shared_from_this();
    undo->registerUndo(this, [weakSelf, effectTemplate] {
      if (auto self = weakSelf.lock()) self->removeEffectTemplate(effectTemplate);
    });
  }
  allEffectTemplates_.push_back(effectTemplate);
  if (undo) undo->setActionName(platform::localizedString("UndoAction-AddEffectTemplate"));
  platform::NotificationCenter::defaultCenter().post(
      std::string(kDocumentEffectTemplatesDidChangeNotification), document);
}

void DocumentEffectTemplatesStore::removeEffectTemplate(const Template& effectTemplate) {
  auto document = this->document();
  if (!document || !effectTemplate) return;
  auto* undo = document->undoManager();
  if (undo) {
    std::weak_ptr<DocumentEffectTemplatesStore> weakSelf = shared_from_this();
    undo->registerUndo(this, [weakSelf, effectTemplate] {
      if (auto self = weakSelf.lock()) self->addEffectTemplate(effectTemplate);
    });
  }
  auto it = std::find_if(allEffectTemplates_.begin(), allEffectTemplates_.end(), [&](const Template& stored) {
    return stored && stored->isEqualToTemplate(*effectTemplate);
  });
  if (it != allEffectTemplates_.end()) allEffectTemplates_.erase(it);
  if (undo) undo->setActionName(platform::localizedString("UndoAction-RemoveEffectTemplate"));
  platform::NotificationCenter::defaultCenter().post(
      std::string(kDocumentEffectTemplatesDidChangeNotification), document);
}

void DocumentEffectTemplatesStore::encodeTemplates(platform::KeyedArchiver& coder,
                                                   std::string_view key) const {
  coder.encodeArrayOfObjects(allEffectTemplates_, key);
}

std::optional<std::vector<DocumentEffectTemplatesStore::Template>>
DocumentEffectTemplatesStore::decodeTemplates(platform::KeyedUnarchiver& coder, std::string_view key) {
  if (!coder.containsValueForKey(key)) return std::nullopt;
  return coder.decodeArrayOfObjectsOfClass<EffectTemplateInterface>(key, platform::OnRefusal::fail);
}

std::expected<platform::Data, platform::CodingError> FadeCurvesStore::propertyListOfCurves(
    const std::vector<Curve>& curves) {
  return platform::encodeToPropertyList(curves);
}

std::expected<std::vector<Curve>, platform::CodingError> FadeCurvesStore::curvesFromPropertyList(
    std::span<const std::uint8_t> data) {
  return platform::decodeFromPropertyList<std::vector<Curve>>(data);
}

void FadeCurvesStore::setCurves(std::vector<Curve> curves) {
  if (auto document = this->document())
    if (auto* undo = document->undoManager()) {
      std::weak_ptr<FadeCurvesStore> weakSelf = shared_from_this();
      undo->registerUndo(this, [weakSelf, previous = curves_] {
        if (auto self = weakSelf.lock()) self->setCurves(previous);
      });
    }
  curves_ = std::move(curves);
}

MergeMode FeatureSettingsStore::mixingMode(const Feature& feature) const {
  auto it = mixingModesDict_.find(feature);
  return it == mixingModesDict_.end() ? MergeMode::standard : it->second;
}

void FeatureSettingsStore::setMixingMode(MergeMode mode, const Feature& feature) {
  const MergeMode old = mixingMode(feature);
  if (old == mode) return;
  auto document = this->document();
  if (document)
    if (auto* undo = document->undoManager()) {
      std::weak_ptr<FeatureSettingsStore> weakSelf = shared_from_this();
      undo->registerUndo(this, [weakSelf, old, feature] {
        if (auto self = weakSelf.lock()) self->setMixingMode(old, feature);
      });
    }
  if (mode == MergeMode::htp)
    mixingModesDict_[feature] = MergeMode::htp;
  else
    mixingModesDict_.erase(feature);
  // The new merge mode takes effect at once, also on undo and redo.
  if (document) resetOutputSession(document);
}

void FeatureSettingsStore::encode(platform::Encoder& encoder) const {
  std::map<std::string, MergeMode> table;
  for (const auto& [feature, mode] : mixingModesDict_) table[feature.stringValue()] = mode;
  auto container = encoder.container();
  container.encode("mixingModesDict", table);
}

void FeatureSettingsStore::decodeInto(platform::Decoder& decoder) {
  auto container = decoder.container();
  const auto table = container.decode<std::map<std::string, MergeMode>>("mixingModesDict");
  mixingModesDict_.clear();
  for (const auto& [text, mode] : table) {
    auto feature = Feature::initFromString(text);
    if (!feature) {
      platform::Logger::main().error("*** WARNING: Dropped the merge mode of the unknown feature \"{}\".",
                                     text);
      continue;
    }
    if (mode == MergeMode::htp) mixingModesDict_[*feature] = mode;
  }
}

bool compareCustomFeatureNames(const Feature& first, const Feature& second) {
  if (!first.isCustom() || !second.isCustom())
    platform::fatal("This property must only be used with custom features!");
  return platform::compareStrings(first.customIdentifier(), second.customIdentifier(),
                                  platform::CompareOptions::numeric) < 0;
}

}  // namespace tarnovel
