#include "app/effects/EffectTemplate.h"

#include "FPStorage/Effect.h"
#include "TarnovelBase/ArchivedClasses.h"
#include "app/document/ArchivedClasses.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <QtGui/QImage>

#include <mutex>

namespace tarnovel {

namespace {

struct MigrationSlot {
  std::mutex mutex;
  EffectTemplate::ParametersMigration migration;
};

MigrationSlot& migrationSlot() {
  static MigrationSlot slot;
  return slot;
}

EffectTemplate::ParametersMigration currentMigration() {
  std::lock_guard guard(migrationSlot().mutex);
  return migrationSlot().migration;
}

}  // namespace

std::shared_ptr<EffectTemplate> EffectTemplate::make(EffectClass effectClass, Feature feature,
                                                     std::string name) {
  auto made = std::make_shared<EffectTemplate>();
  made->effectClass_ = effectClass;
  made->feature_ = std::move(feature);
  made->name_ = std::move(name);
  return made;
}

std::shared_ptr<EffectTemplate> EffectTemplate::initWithEffect(const Effect& effect, std::string name,
                                                               bool includePixelOrder) {
  auto made = make(effect.effectClass(), effect.feature(), std::move(name));
  if (auto parameters = effect.parameters()) made->parameters_ = *parameters;
  if (includePixelOrder) made->pixelOrder_ = effect.pixelOrder();
  made->pixelOrderGranularity_ = effect.pixelOrderGranularity();
  return made;
}

EffectTemplate::IconImage EffectTemplate::iconImage() const {
  if (customIconImage_) return {customIconImage_, std::nullopt};
  return {nullptr, templateImageName(effectClass_)};
}

void EffectTemplate::setParametersMigration(ParametersMigration migration) {
  std::lock_guard guard(migrationSlot().mutex);
  migrationSlot().migration = std::move(migration);
}

void EffectTemplate::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeString(name_, "name");
  coder.encodeString(className(effectClass_), "effectClass");
  coder.encodeString(feature_.stringValue(), "feature");
  if (parameters_) coder.encodeValue(parameters_->archiveValue(), "parameters");
  if (pixelOrder_) coder.encodeObject(ZQPixelOrder::initWithPixelOrder(pixelOrder_), "pixelOrder");
  coder.encodeInt64(static_cast<std::int64_t>(pixelOrderGranularity_), "pixelOrderGranularity");
}

bool EffectTemplate::initWithCoder(platform::KeyedUnarchiver& coder) {
  using platform::OnRefusal;
  const auto className = coder.decodeString("effectClass", OnRefusal::readAsMissing);
  const auto effectClass = className ? effectClassFromClassName(*className) : std::nullopt;
  if (!effectClass) return false;
  const auto featureText = coder.decodeString("feature", OnRefusal::readAsMissing);
  auto feature = featureText ? Feature::initFromString(*featureText) : std::nullopt;
  if (!feature) return false;
  auto name = coder.decodeString("name", OnRefusal::readAsMissing);
  if (!name) return false;
  effectClass_ = *effectClass;
  feature_ = std::move(*feature);
  name_ = std::move(*name);

  if (auto order = coder.decodeObjectOfClass<ZQPixelOrder>("pixelOrder", OnRefusal::readAsMissing))
    pixelOrder_ = order->pixelOrder();
  parameters_ = EffectParameters::fromArchiveValue(
      coder.decodeValue("parameters", EffectParameters::allowedClasses(), OnRefusal::readAsMissing));
  // A granularity below zero was never written; it reads as the fixture
  // granularity rather than wrapping round to an enormous one.
  const std::int64_t granularity = coder.decodeInt64("pixelOrderGranularity", OnRefusal::readAsMissing);
  pixelOrderGranularity_ = static_cast<ZQPixelOrderGranularity>(granularity < 0 ? 0 : granularity);

  if (effectClass_ == EffectClass::curve || effectClass_ == EffectClass::pattern) {
    auto parameters = parameters_.value_or(EffectParameters{});
    if (auto migrate = currentMigration())
      parameters = migrate(effectClass_, feature_, std::move(parameters));
    parameters_ = std::move(parameters);
  }
  return true;
}

const platform::ObservableClass& EffectTemplate::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<EffectTemplate>("ZQEffectTemplate")
          .property("name", &EffectTemplate::name,
                    [](EffectTemplate& effectTemplate, std::string name) {
                      effectTemplate.setName(std::move(name));
                    })
          .readOnly("customIconImage", &EffectTemplate::customIconImage)
          .readOnly("iconImage", &EffectTemplate::iconImage)
          .dependsOn("iconImage", {"customIconImage"});
  return description;
}

void registerEffectsArchivedClasses() {
  registerDocumentArchivedClasses();
  registerEffectArchivedClasses();
  platform::ClassRegistry::shared().registerClass<EffectTemplate, EffectTemplateInterface>(
      "ZQEffectTemplate");
}

}  // namespace tarnovel
