#include "FPStorage/Effect.h"

#include "TarnovelBase/FixturePosition.h"
#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/WrappedCurve.h"
#include "TarnovelBase/ZQColor.h"
#include "TarnovelBase/ZQExtendedColor.h"
#include "platform/archive/CodableValues.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/undo/UndoManager.h"

#include <fmt/format.h>

#include <cmath>
#include <mutex>
#include <utility>

namespace tarnovel {

using platform::ArchiveValue;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;

namespace {

bool numbersEqual(const ArchiveValue& a, const ArchiveValue& b) {
  if (a.kind() == ArchiveValue::Kind::real || b.kind() == ArchiveValue::Kind::real) {
    const double x = *a.doubleValue();
    const double y = *b.doubleValue();
    return x == y || (std::isnan(x) && std::isnan(y));
  }
  return a.integerValue() == b.integerValue();
}

bool objectsEqual(const ArchiveValue::Object& a, const ArchiveValue::Object& b) {
  if (a == b) return true;
  if (!a || !b) return false;
  if (const auto* color = dynamic_cast<const ZQColor*>(a.get())) {
    const auto* other = dynamic_cast<const ZQColor*>(b.get());
    return other != nullptr && color->isEqual(*other);
  }
  if (const auto* position = dynamic_cast<const ZQFixturePosition*>(a.get()))
    return position->isEqual(b.get());
  if (const auto* curve = dynamic_cast<const WrappedCurve*>(a.get())) return curve->isEqual(b.get());
  return false;
}

std::string_view caseName(EffectClass effectClass) {
  switch (effectClass) {
    case EffectClass::pattern:
      return "pattern";
    case EffectClass::movement:
      return "movement";
    case EffectClass::curve:
      return "curve";
    case EffectClass::fanning:
      return "fanning";
  }
  return "unknown";
}

struct Hooks {
  std::mutex mutex;
  Effect::ParametersHook migration;
  Effect::ParametersHook normalization;
};

Hooks& hooks() {
  static Hooks shared;
  return shared;
}

struct ExtentEncoding {
  std::mutex mutex;
  effect_testing::ExtentEncoder replacement;
};

ExtentEncoding& extentEncoding() {
  static ExtentEncoding shared;
  return shared;
}

std::expected<platform::Data, platform::CodingError> encodeExtentData(const EffectExtent& extent) {
  effect_testing::ExtentEncoder replacement;
  {
    std::lock_guard lock(extentEncoding().mutex);
    replacement = extentEncoding().replacement;
  }
  if (replacement) return replacement(extent);
  return platform::encodeToPropertyList(extent);
}

constexpr std::string_view kObservableExtentKey = "observableExtent";
constexpr std::string_view kParametersKey = "parameters";
constexpr std::string_view kPixelOrderKey = "pixelOrder";
constexpr std::string_view kPixelOrderGranularityKey = "pixelOrderGranularity";
constexpr std::string_view kParametersMissing = "Effect parameters missing.";

}  // namespace

// ---- Parameters ----

bool effectParameterValuesEqual(const ArchiveValue& a, const ArchiveValue& b) {
  if (a.isNumber() && b.isNumber()) return numbersEqual(a, b);
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ArchiveValue::Kind::array: {
      const auto& left = *a.arrayValue();
      const auto& right = *b.arrayValue();
      if (left.size() != right.size()) return false;
      for (std::size_t i = 0; i < left.size(); ++i)
        if (!effectParameterValuesEqual(left[i], right[i])) return false;
      return true;
    }
    case ArchiveValue::Kind::dictionary: {
      const auto& left = *a.dictionaryValue();
      const auto& right = *b.dictionaryValue();
      if (left.size() != right.size()) return false;
      for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r)
        if (l->first != r->first || !effectParameterValuesEqual(l->second, r->second)) return false;
      return true;
    }
    case ArchiveValue::Kind::object:
      return objectsEqual(a.objectValue(), b.objectValue());
    default:
      return a == b;
  }
}

ArchiveValue EffectParameters::archiveValue() const {
  ArchiveValue::Dictionary entries;
  for (const auto& [key, value] : *this) entries.emplace(key, value);
  return ArchiveValue(std::move(entries));
}

const platform::AllowedClasses& EffectParameters::allowedClasses() {
  static const platform::AllowedClasses classes{
      platform::ValueClass::dictionary,       platform::ValueClass::array,
      platform::ValueClass::number,           platform::ValueClass::string,
      platform::classOf<ZQColor>(),           platform::classOf<ZQExtendedColor>(),
      platform::classOf<ZQFixturePosition>(), platform::classOf<WrappedCurve>(),
  };
  return classes;
}

std::optional<EffectParameters> EffectParameters::fromArchiveValue(const ArchiveValue& value) {
  const ArchiveValue::Dictionary* entries = value.dictionaryValue();
  if (entries == nullptr) return std::nullopt;
  EffectParameters parameters;
  for (const auto& [key, element] : *entries) {
    const auto* text = std::get_if<std::string>(&key);
    if (text == nullptr) return std::nullopt;
    parameters.emplace(*text, element);
  }
  return parameters;
}

bool operator==(const EffectParameters& a, const EffectParameters& b) {
  if (a.size() != b.size()) return false;
  for (auto l = a.begin(), r = b.begin(); l != a.end(); ++l, ++r)
    if (l->first != r->first || !effectParameterValuesEqual(l->second, r->second)) return false;
  return true;
}

// ---- Effect ----

Effect::Effect(Token, EffectClass effectClass, Feature feature, EffectParameters parameters)
    : parameters_(std::make_shared<const EffectParameters>(std::move(parameters))),
      pixelOrder_(PixelOrder::makeDefault()),
      effectClass_(effectClass),
      feature_(std::move(feature)) {}

Effect::Effect(Token, ForDecoding)
    : parameters_(std::make_shared<const EffectParameters>()), pixelOrder_(PixelOrder::makeDefault()) {}

Effect::~Effect() = default;

std::shared_ptr<Effect> Effect::make(EffectClass effectClass, Feature feature, EffectParameters parameters) {
  return std::make_shared<Effect>(Token{}, effectClass, std::move(feature), std::move(parameters));
}

EffectExtent Effect::extent() const {
  return extent_;
}
std::shared_ptr<const EffectParameters> Effect::parameters() const {
  return parameters_;
}
std::shared_ptr<const PixelOrder> Effect::pixelOrder() const {
  return pixelOrder_;
}
ZQPixelOrderGranularity Effect::pixelOrderGranularity() const {
  return pixelOrderGranularity_;
}

void Effect::storeExtent(EffectExtent extent) {
  extent_ = std::move(extent);
}
void Effect::storeParameters(std::shared_ptr<const EffectParameters> parameters) {
  parameters_ = std::move(parameters);
}
void Effect::storePixelOrder(std::shared_ptr<const PixelOrder> pixelOrder) {
  pixelOrder_ = std::move(pixelOrder);
}
void Effect::storePixelOrderGranularity(ZQPixelOrderGranularity granularity) {
  pixelOrderGranularity_ = granularity;
}

void Effect::matchFixtures(const std::unordered_set<platform::UUID>&) {}

std::shared_ptr<Effect> Effect::effectWith(bool asMutable, bool keepFixtures) const {
  if (!asMutable && !isMutable())
    return std::const_pointer_cast<Effect>(std::static_pointer_cast<const Effect>(shared_from_this()));

  std::shared_ptr<const EffectParameters> parameters = this->parameters();
  if (!asMutable) {
    if (auto normalize = parametersNormalizationHook())
      parameters = std::make_shared<const EffectParameters>(normalize(effectClass_, feature_, *parameters));
  }
  std::shared_ptr<Effect> copy;
  if (asMutable)
    copy = MutableEffect::make(effectClass_, feature_, {});
  else
    copy = make(effectClass_, feature_, {});
  copy->storeParameters(std::move(parameters));
  if (keepFixtures) copy->storeExtent(extent());
  copy->storePixelOrder(pixelOrder());
  copy->storePixelOrderGranularity(pixelOrderGranularity());
  return copy;
}

std::shared_ptr<Effect> Effect::immutableEffect(bool keepFixtures) const {
  return effectWith(false, keepFixtures);
}

std::shared_ptr<MutableEffect> Effect::mutableEffect(bool keepFixtures) const {
  return std::static_pointer_cast<MutableEffect>(effectWith(true, keepFixtures));
}

std::string Effect::description() const {
  const std::size_t count = extent().fixtureCount();
  return fmt::format("[{}: {} {} {} ({})]", qualifiedClassName(), fmt::ptr(this), caseName(effectClass_),
                     feature_.stringValue(),
                     count == 1 ? std::string("1 fixture") : fmt::format("{} fixtures", count));
}

void Effect::setParametersMigrationHook(ParametersHook hook) {
  std::lock_guard lock(hooks().mutex);
  hooks().migration = std::move(hook);
}

Effect::ParametersHook Effect::parametersMigrationHook() {
  std::lock_guard lock(hooks().mutex);
  return hooks().migration;
}

void Effect::setParametersNormalizationHook(ParametersHook hook) {
  std::lock_guard lock(hooks().mutex);
  hooks().normalization = std::move(hook);
}

Effect::ParametersHook Effect::parametersNormalizationHook() {
  std::lock_guard lock(hooks().mutex);
  return hooks().normalization;
}

// ---- Keyed archive ----

void Effect::encodeWithCoder(KeyedArchiver& coder) const {
  // The extent first: an effect whose extent cannot be written could not be
  // read back, so its encoding stops here instead of writing the rest.
  auto extentData = encodeExtentData(extent());
  if (!extentData) {
    platform::Logger::main().fault("*** Caught error while encoding EffectExtent: {}",
                                   extentData.error().description());
    coder.failWithError(platform::codingErrorAsError(extentData.error()));
  }
  coder.encodeString(className(effectClass_), "effectClass");
  coder.encodeString(feature_.stringValue(), "feature");
  coder.encodeData(*extentData, "extentData");
  coder.encodeValue(parameters()->archiveValue(), "parameters");
  coder.encodeObject(ZQPixelOrder::initWithPixelOrder(pixelOrder()), "pixelOrder");
  coder.encodeInt64(static_cast<std::int64_t>(pixelOrderGranularity()), "pixelOrderGranularity");
}

bool Effect::initWithCoder(KeyedUnarchiver& coder) {
  const auto className = coder.decodeString("effectClass");
  if (!className) return false;
  const auto effectClass = effectClassFromClassName(*className);
  if (!effectClass) return false;

  const auto featureText = coder.decodeString("feature");
  if (!featureText) return false;
  auto feature = Feature::initFromString(*featureText);
  if (!feature) return false;

  auto parameters =
      EffectParameters::fromArchiveValue(coder.decodeValue("parameters", EffectParameters::allowedClasses()));
  if (!parameters) return false;

  // Older archives name the fixtures only, each with all of its beams.
  EffectExtent extent;
  bool hasFixtureList = false;
  const ArchiveValue fixtureUUIDs =
      coder.decodeValue("fixtureUUIDs", {platform::ValueClass::set, platform::ValueClass::uuid});
  if (const ArchiveValue::Array* elements = fixtureUUIDs.setValue()) {
    std::vector<platform::UUID> fixtureIDs;
    fixtureIDs.reserve(elements->size());
    for (const auto& element : *elements) {
      if (auto uuid = element.uuidValue())
        fixtureIDs.push_back(*uuid);
      else
        break;
    }
    if (fixtureIDs.size() == elements->size()) {
      extent = EffectExtent::allBeamsOfFixtures(fixtureIDs);
      hasFixtureList = true;
    }
  }
  if (!hasFixtureList) {
    const auto extentData = coder.decodeData("extentData");
    if (!extentData) return false;
    auto decoded = platform::decodeFromPropertyList<EffectExtent>(*extentData);
    if (!decoded) {
      platform::Logger::main().fault("*** Caught error while decoding EffectExtent: {}",
                                     decoded.error().description());
      return false;
    }
    extent = std::move(*decoded);
  }

  if (auto migrate = parametersMigrationHook()) parameters = migrate(*effectClass, *feature, *parameters);

  const auto pixelOrder = coder.decodeObjectOfClass<ZQPixelOrder>("pixelOrder");
  if (!pixelOrder) return false;
  const std::int64_t granularity = coder.decodeInt64("pixelOrderGranularity");
  if (granularity < 0) return false;

  effectClass_ = *effectClass;
  feature_ = std::move(*feature);
  changedParameter_.reset();
  storeExtent(std::move(extent));
  storeParameters(std::make_shared<const EffectParameters>(std::move(*parameters)));
  storePixelOrder(pixelOrder->pixelOrder());
  storePixelOrderGranularity(static_cast<ZQPixelOrderGranularity>(granularity));
  return true;
}

// ---- Keyed serialised form ----

void Effect::encode(platform::Encoder& encoder) const {
  KeyedArchiver archiver;
  archiver.encodeValue(parameters()->archiveValue(), "root");
  auto parametersData = archiver.finishEncoding();
  if (!parametersData)
    encoder.fail("The effect's parameters cannot be archived: " + parametersData.error().debugDescription());

  auto container = encoder.container();
  container.encode("effectClass", effectClass_);
  container.encode("feature", feature_);
  container.encode("extent", extent());
  container.encode("parameters", *parametersData);
  container.encode("pixelOrder", pixelOrder());
  container.encode("pixelOrderGranularity", pixelOrderGranularity());
}

void Effect::decodeFields(platform::Decoder& decoder) {
  auto container = decoder.container();
  const auto granularity = container.decode<ZQPixelOrderGranularity>("pixelOrderGranularity");
  const auto effectClass = container.decode<EffectClass>("effectClass");
  auto feature = container.decode<Feature>("feature");
  auto extent = container.decode<EffectExtent>("extent");
  const auto parametersData = container.decode<platform::Data>("parameters");
  auto pixelOrder = std::make_shared<const PixelOrder>(container.decode<PixelOrder>("pixelOrder"));

  auto unarchiver = KeyedUnarchiver::forReadingFrom(parametersData);
  if (!unarchiver) decoder.failWithCustomError(unarchiver.error(), unarchiver.error().debugDescription());
  auto value = unarchiver->read([](KeyedUnarchiver& coder) {
    return coder.decodeValue("root", EffectParameters::allowedClasses(), platform::OnRefusal::fail);
  });
  unarchiver->finishDecoding();
  if (!value) decoder.failWithCustomError(value.error(), value.error().debugDescription());
  auto parameters = EffectParameters::fromArchiveValue(*value);
  if (!parameters)
    decoder.failWithCustomError(TarnovelError::decodingError(std::string(kParametersMissing)),
                                std::string(kParametersMissing));

  effectClass_ = effectClass;
  feature_ = std::move(feature);
  changedParameter_.reset();
  storeExtent(std::move(extent));
  storeParameters(std::make_shared<const EffectParameters>(std::move(*parameters)));
  storePixelOrder(std::move(pixelOrder));
  storePixelOrderGranularity(granularity);
}

std::shared_ptr<Effect> Effect::decode(platform::Decoder& decoder) {
  auto effect = std::make_shared<Effect>(Token{}, ForDecoding{});
  effect->decodeFields(decoder);
  return effect;
}

const platform::ObservableClass& Effect::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<Effect>("ZQEffect")
          .readOnly("effectClass", &Effect::effectClass)
          .readOnly("feature", &Effect::feature)
          .readOnly("extent", &Effect::extent)
          .readOnly<EffectParameters>("parameters", [](const Effect& effect) { return *effect.parameters(); })
          .readOnly("pixelOrder", &Effect::pixelOrder)
          .readOnly("pixelOrderGranularity", &Effect::pixelOrderGranularity)
          .property("changedParameter", &Effect::changedParameter, &Effect::setChangedParameter);
  return description;
}

// ---- MutableEffect ----

MutableEffect::MutableEffect(Token token, EffectClass effectClass, Feature feature,
                             EffectParameters parameters)
    : Effect(token, effectClass, std::move(feature), std::move(parameters)) {}

MutableEffect::MutableEffect(Token token, ForDecoding forDecoding) : Effect(token, forDecoding) {}

MutableEffect::~MutableEffect() {
  if (isObservedForUndo_) undoSupportHelper_.stopObservingObject(*this);
}

std::shared_ptr<MutableEffect> MutableEffect::make(EffectClass effectClass, Feature feature,
                                                   EffectParameters parameters) {
  auto effect =
      std::make_shared<MutableEffect>(Token{}, effectClass, std::move(feature), std::move(parameters));
  effect->startUndoObservation();
  return effect;
}

void MutableEffect::startUndoObservation() {
  if (isObservedForUndo_) return;
  undoSupportHelper_.startObservingObject(*this);
  isObservedForUndo_ = true;
}

EffectExtent MutableEffect::extent() const {
  std::lock_guard lock(extentLock_);
  return extent_;
}

void MutableEffect::storeExtent(EffectExtent extent) {
  std::lock_guard lock(extentLock_);
  extent_ = std::move(extent);
}

void MutableEffect::registerExtentUndo(const EffectExtent& extent) {
  platform::UndoManager* manager = getUndoManager_ ? getUndoManager_() : nullptr;
  if (manager == nullptr) return;
  auto self = std::static_pointer_cast<MutableEffect>(weak_from_this().lock());
  if (!self) return;
  manager->registerUndo<MutableEffect>(self, [extent](MutableEffect& effect) { effect.setExtent(extent); });
}

void MutableEffect::setExtent(EffectExtent extent) {
  willChangeValueForKey(kObservableExtentKey);
  registerExtentUndo(this->extent());
  storeExtent(std::move(extent));
  didChangeValueForKey(kObservableExtentKey);
}

void MutableEffect::observableExtent() const {
  platform::fatal("MutableEffect::observableExtent was read: it exists only to be observed; read extent()");
}

void MutableEffect::matchFixtures(const std::unordered_set<platform::UUID>& fixtureIDs) {
  const std::vector<platform::UUID> covered = extent().fixtureIDs();
  for (const auto& fixtureID : covered) {
    if (fixtureIDs.contains(fixtureID)) continue;
    const EffectExtent before = extent();
    EffectExtent after = before;
    after.setBeamsForFixture(EffectExtent::BeamsExtent::none(), fixtureID);
    willChangeValueForKey(kObservableExtentKey);
    registerExtentUndo(before);
    storeExtent(std::move(after));
    didChangeValueForKey(kObservableExtentKey);
  }
}

std::shared_ptr<const EffectParameters> MutableEffect::parameters() const {
  std::lock_guard lock(parametersLock_);
  return parameters_;
}

void MutableEffect::storeParameters(std::shared_ptr<const EffectParameters> parameters) {
  std::lock_guard lock(parametersLock_);
  parameters_ = std::move(parameters);
}

void MutableEffect::setParameters(EffectParameters parameters) {
  auto stored = std::make_shared<const EffectParameters>(std::move(parameters));
  willChangeValueForKey(kParametersKey);
  storeParameters(std::move(stored));
  didChangeValueForKey(kParametersKey);
}

std::shared_ptr<const PixelOrder> MutableEffect::pixelOrder() const {
  std::lock_guard lock(pixelOrderLock_);
  return pixelOrder_;
}

void MutableEffect::storePixelOrder(std::shared_ptr<const PixelOrder> pixelOrder) {
  std::lock_guard lock(pixelOrderLock_);
  pixelOrder_ = std::move(pixelOrder);
}

void MutableEffect::setPixelOrder(std::shared_ptr<const PixelOrder> pixelOrder) {
  if (!platform::softAssert(pixelOrder != nullptr, "No pixel order was given")) return;
  willChangeValueForKey(kPixelOrderKey);
  storePixelOrder(std::move(pixelOrder));
  didChangeValueForKey(kPixelOrderKey);
}

ZQPixelOrderGranularity MutableEffect::pixelOrderGranularity() const {
  std::lock_guard lock(pixelOrderGranularityLock_);
  return pixelOrderGranularity_;
}

void MutableEffect::storePixelOrderGranularity(ZQPixelOrderGranularity granularity) {
  std::lock_guard lock(pixelOrderGranularityLock_);
  pixelOrderGranularity_ = granularity;
}

void MutableEffect::setPixelOrderGranularity(ZQPixelOrderGranularity granularity) {
  willChangeValueForKey(kPixelOrderGranularityKey);
  storePixelOrderGranularity(granularity);
  didChangeValueForKey(kPixelOrderGranularityKey);
}

platform::UndoManager* MutableEffect::undoManager() const {
  return getUndoManager_ ? getUndoManager_() : nullptr;
}

const std::vector<std::string>& MutableEffect::classKeysToObserveForUndo() {
  static const std::vector<std::string> keys{std::string(kParametersKey), std::string(kPixelOrderKey),
                                             std::string(kPixelOrderGranularityKey)};
  return keys;
}

std::string MutableEffect::classLocalizedUndoActionName(std::string_view key) {
  return platform::localizedString("UndoAction-Effect-" + std::string(key));
}

bool MutableEffect::initWithCoder(KeyedUnarchiver& coder) {
  if (!Effect::initWithCoder(coder)) return false;
  startUndoObservation();
  return true;
}

std::shared_ptr<MutableEffect> MutableEffect::decode(platform::Decoder& decoder) {
  auto effect = std::make_shared<MutableEffect>(Token{}, ForDecoding{});
  effect->decodeFields(decoder);
  effect->startUndoObservation();
  return effect;
}

const platform::ObservableClass& MutableEffect::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<MutableEffect, Effect>("ZQMutableEffect")
          .property<EffectParameters>(
              std::string(kParametersKey), [](const MutableEffect& effect) { return *effect.parameters(); },
              [](MutableEffect& effect, EffectParameters parameters) {
                effect.setParameters(std::move(parameters));
              })
          .property(std::string(kPixelOrderKey), &MutableEffect::pixelOrder, &MutableEffect::setPixelOrder)
          .property(std::string(kPixelOrderGranularityKey), &MutableEffect::pixelOrderGranularity,
                    &MutableEffect::setPixelOrderGranularity);
  return description;
}

void effect_testing::setExtentEncoder(ExtentEncoder encoder) {
  std::lock_guard lock(extentEncoding().mutex);
  extentEncoding().replacement = std::move(encoder);
}

// ---- Registration ----

void registerEffectArchivedClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& registry = platform::ClassRegistry::shared();
    registry.registerClass<Effect>(std::string(Effect::archivedClassName),
                                   {.make = [](KeyedUnarchiver&) -> std::shared_ptr<platform::Archivable> {
                                     return std::make_shared<Effect>(Effect::Token{}, Effect::ForDecoding{});
                                   }});
    registry.registerClass<MutableEffect, Effect>(
        std::string(MutableEffect::archivedClassName),
        {.make = [](KeyedUnarchiver&) -> std::shared_ptr<platform::Archivable> {
          return std::make_shared<MutableEffect>(Effect::Token{}, Effect::ForDecoding{});
        }});
  });
}

}  // namespace tarnovel

namespace tarnovel::platform {

void CodingTraits<std::shared_ptr<tarnovel::Effect>>::encode(
    Encoder& encoder, const std::shared_ptr<tarnovel::Effect>& effect) {
  if (!effect) encoder.fail("No effect to write.");
  effect->encode(encoder);
}

std::shared_ptr<tarnovel::Effect> CodingTraits<std::shared_ptr<tarnovel::Effect>>::decode(Decoder& decoder) {
  return tarnovel::Effect::decode(decoder);
}

void CodingTraits<std::shared_ptr<tarnovel::MutableEffect>>::encode(
    Encoder& encoder, const std::shared_ptr<tarnovel::MutableEffect>& effect) {
  if (!effect) encoder.fail("No effect to write.");
  effect->encode(encoder);
}

std::shared_ptr<tarnovel::MutableEffect> CodingTraits<std::shared_ptr<tarnovel::MutableEffect>>::decode(
    Decoder& decoder) {
  return tarnovel::MutableEffect::decode(decoder);
}

}  // namespace tarnovel::platform
