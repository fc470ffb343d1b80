#include "app/document/ZQAbstractPersistentFPContainer.h"

#include "FPStorage/DataTypes.h"
#include "FPStorage/Effect.h"
#include "TarnovelBase/CustomValue.h"
#include "TarnovelBase/Property.h"
#include "TarnovelBase/TarnovelError.h"
#include "TarnovelBase/ZQCompareVersionStrings.h"
#include "app/document/PayloadDataMigration.h"
#include "platform/archive/DecodingContext.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <array>
#include <vector>

namespace tarnovel {

namespace {

constexpr std::size_t kMostSegments = 0xFFFF;

std::vector<ZQAbstractPersistentFPContainer::DefinitionKey> makeDefinitionKeys(FPLevel level) {
  std::vector<ZQAbstractPersistentFPContainer::DefinitionKey> keys;
  for (StandardFeature standard : EnumCases<StandardFeature>::values) {
    const Feature feature(standard);
    if (tarnovel::level(feature) != level) continue;
    // The first property marks the feature: frost's is frostAmount, not frostState.
    keys.push_back({feature, std::string(stringValue(properties(standard).front()))});
  }
  return keys;
}

std::string_view featureName(const Feature& feature) {
  return stringValue(feature.standardFeature());
}

}  // namespace

// ---- Containers

ZQAbstractPersistentFPContainer::ZQAbstractPersistentFPContainer(Token,
                                                                 std::shared_ptr<TemporaryFPCNode> node)
    : underlyingFPC_(std::move(node)) {}

bool ZQAbstractPersistentFPContainer::isBeamContainer() const {
  platform::fatal("Subclasses must override this method!");
}

std::shared_ptr<ZQAbstractPersistentFPContainer> ZQAbstractPersistentFPContainer::makeBeamContainer(
    std::shared_ptr<TemporaryFPCNode>) const {
  return nullptr;
}

std::optional<platform::AllowedClass> ZQAbstractPersistentFPContainer::beamContainerClass() const {
  return std::nullopt;
}

std::span<const ZQAbstractPersistentFPContainer::DefinitionKey>
ZQAbstractPersistentFPContainer::definitionKeys(FPLevel level) {
  // Built once, read-only afterwards (static initialisation is thread-safe).
  static const std::vector<DefinitionKey> fixtureKeys = makeDefinitionKeys(FPLevel::fixture);
  static const std::vector<DefinitionKey> segmentKeys = makeDefinitionKeys(FPLevel::segment);
  return level == FPLevel::fixture ? fixtureKeys : segmentKeys;
}

void ZQAbstractPersistentFPContainer::encodeWithCoder(platform::KeyedArchiver& coder) const {
  const FPLevel level = isBeamContainer() ? FPLevel::segment : FPLevel::fixture;
  const TemporaryFPCNode& node = *underlyingFPC_;
  if (!isBeamContainer()) {
    std::vector<std::shared_ptr<ZQAbstractPersistentFPContainer>> beams;
    for (auto& subnode : node.existingSubnodes()) beams.push_back(makeBeamContainer(std::move(subnode)));
    coder.encodeArrayOfObjects(beams, "beamValues");
  }
  for (const DefinitionKey& entry : definitionKeys(level)) {
    if (!node.featureIsDefined(entry.feature)) continue;
    if (auto encoded = node.encodeProperties(entry.feature, coder); !encoded)
      platform::Logger::main().debug("*** Caught error while encoding properties for {}: {}",
                                     featureName(entry.feature), encoded.error().description());
  }
  platform::ArchiveValue::Dictionary customValues;
  for (const Feature& feature : node.definedFeatures()) {
    if (!feature.isCustom()) continue;
    const CustomPayload payload = payloadForFeature<CustomPayload>(node, feature);
    customValues.emplace(feature.customIdentifier(), payload.value.makeZQCustomValue());
  }
  if (!customValues.empty())
    coder.encodeValue(platform::ArchiveValue(std::move(customValues)), "customValuesDict");
}

bool ZQAbstractPersistentFPContainer::initWithCoder(platform::KeyedUnarchiver& coder) {
  const bool isBeam = isBeamContainer();
  const FPLevel level = isBeam ? FPLevel::segment : FPLevel::fixture;

  // Beam containers relay their rainbow speed through this scope; closing it
  // keeps the value from reaching any later fixture.
  std::optional<platform::DecodingContextScope> relayScope;
  if (!isBeam) {
    relayScope.emplace();
    relayScope->remove(std::string(payload_migration::kRainbowSpeedKey));
  }

  std::set<Feature> keyedFeatures;
  for (const DefinitionKey& entry : definitionKeys(level))
    if (coder.containsValueForKey(entry.key)) keyedFeatures.insert(entry.feature);
  if (!isBeam && platform::DecodingContext::boolean("ZQDocumentCreatedBefore3_2").value_or(false))
    payload_migration::addWheelDefinitions(coder, keyedFeatures);

  std::vector<std::pair<Feature, CustomValue>> customValues;
  const platform::ArchiveValue customArchive = coder.decodeValue(
      "customValuesDict",
      {platform::ValueClass::dictionary, platform::ValueClass::string, platform::classOf<ZQCustomValue>()},
      platform::OnRefusal::readAsMissing);
  if (const auto* entries = customArchive.dictionaryValue()) {
    for (const auto& [key, value] : *entries) {
      const auto* identifier = std::get_if<std::string>(&key);
      auto object = value.objectAs<ZQCustomValue>();
      if (!identifier || !object) continue;
      auto feature = Feature::initFromString(*identifier);
      auto custom = CustomValue::initFromZQCustomValue(*object);
      // Only custom features carry custom values; anything else is no value of ours.
      if (!feature || !feature->isCustom() || !custom) {
        platform::Logger::main().debug("Ignoring the custom value under \"{}\".", *identifier);
        continue;
      }
      customValues.emplace_back(*feature, *custom);
    }
  }

  std::vector<Feature> storable(keyedFeatures.begin(), keyedFeatures.end());
  for (const auto& [feature, value] : customValues) storable.push_back(feature);
  auto node = TemporaryFPCNode::make(level, storable);
  std::set<Feature> working = keyedFeatures;

  if (!isBeam) {
    TemporaryFPCNode::Subnodes segments;
    const platform::ArchiveValue beams =
        coder.decodeValue("beamValues", {platform::ValueClass::array, *beamContainerClass()});
    if (const auto* items = beams.arrayValue()) {
      if (items->size() > kMostSegments)
        coder.failWithError(TarnovelError::decodingError(
                                "A fixture container holds more beam containers than segments can be.")
                                .toError());
      for (const auto& item : *items) {
        auto beam = item.objectAs<ZQAbstractPersistentFPContainer>();
        if (!beam || !beam->underlyingFPC())
          coder.failWithError(
              TarnovelError::decodingError("A beam container of a fixture is missing.").toError());
        segments.push_back(beam->underlyingFPC());
      }
    }
    if (segments.empty())
      segments.push_back(TemporaryFPCNode::make(FPLevel::segment, std::vector<Feature>{}));
    payload_migration::movePanTiltAnglesToSegments(coder, segments, working);
    if (platform::DecodingContext::boolean("ZQDocumentCreatedBetween2_5And3_1_1").value_or(false))
      payload_migration::repairSegmentDefinitions(segments);
    node->setExistingSubnodes(segments);
    const auto& first = node->subcontainer(0)->definedFeatures();
    working.insert(first.begin(), first.end());
  }

  for (const Feature& feature : keyedFeatures) {
    if (auto decoded = node->decodeProperties(feature, coder); !decoded)
      platform::Logger::main().debug("*** Caught error while decoding properties for {}: {}",
                                     featureName(feature), decoded.error().description());
  }
  for (const auto& [feature, value] : customValues) {
    setPayloadForFeature(*node, CustomPayload{value}, feature);
    working.insert(feature);
  }
  node->setDefinedFeatures(std::move(working));

  if (isBeam)
    payload_migration::decodeOlderSegmentKeys(*node, coder);
  else
    payload_migration::decodeOlderFixtureKeys(*node, coder);
  underlyingFPC_ = std::move(node);
  return true;
}

std::shared_ptr<ZQAbstractPersistentFPContainer> ZQPersistentFPContainer::makeBeamContainer(
    std::shared_ptr<TemporaryFPCNode> node) const {
  return ZQPersistentFPBeamContainer::make(std::move(node));
}

std::optional<platform::AllowedClass> ZQPersistentFPContainer::beamContainerClass() const {
  return platform::classOf<ZQPersistentFPBeamContainer>();
}

std::shared_ptr<ZQAbstractPersistentFPContainer> ZQMutablePersistentFPContainer::makeBeamContainer(
    std::shared_ptr<TemporaryFPCNode> node) const {
  return ZQMutablePersistentFPBeamContainer::make(std::move(node));
}

std::optional<platform::AllowedClass> ZQMutablePersistentFPContainer::beamContainerClass() const {
  return platform::classOf<ZQMutablePersistentFPBeamContainer>();
}

// ---- Stores

ZQPersistentFPStore::ZQPersistentFPStore(Token, std::shared_ptr<TemporaryFPStore> store)
    : underlyingFPS_(std::move(store)) {}

std::shared_ptr<ZQAbstractPersistentFPContainer> ZQPersistentFPStore::makeContainer(
    std::shared_ptr<TemporaryFPCNode> node) const {
  return ZQPersistentFPContainer::make(std::move(node));
}

platform::AllowedClass ZQPersistentFPStore::containerClass() const {
  return platform::classOf<ZQPersistentFPContainer>();
}

std::shared_ptr<ZQAbstractPersistentFPContainer> ZQMutablePersistentFPStore::makeContainer(
    std::shared_ptr<TemporaryFPCNode> node) const {
  return ZQMutablePersistentFPContainer::make(std::move(node));
}

platform::AllowedClass ZQMutablePersistentFPStore::containerClass() const {
  // The archive of the plain store holds plain containers: refusing them
  // would make every old overrides store unreadable.
  if (substitutedForPlainStore_) return platform::classOf<ZQPersistentFPContainer>();
  return platform::classOf<ZQMutablePersistentFPContainer>();
}

void ZQPersistentFPStore::encodeWithCoder(platform::KeyedArchiver& coder) const {
  platform::ArchiveValue::Dictionary containers;
  for (const auto& [fixtureID, node] : underlyingFPS_->fpContainersDict())
    containers.emplace(fixtureID, platform::ArchiveValue(makeContainer(node)));
  coder.encodeValue(platform::ArchiveValue(std::move(containers)), "fixtureValuesDict");
  std::vector<std::shared_ptr<Effect>> effects;
  for (const auto& effect : underlyingFPS_->effects())
    if (effect && !effect->extent().isEmpty()) effects.push_back(effect);
  coder.encodeArrayOfObjects(effects, "effects");
}

bool ZQPersistentFPStore::initWithCoder(platform::KeyedUnarchiver& coder) {
  const platform::ArchiveValue containers = coder.decodeValue(
      "fixtureValuesDict", {platform::ValueClass::dictionary, platform::ValueClass::uuid, containerClass()});
  const auto* entries = containers.dictionaryValue();
  if (!entries)
    coder.failWithError(TarnovelError::decodingError("The payload store has no fixture values.").toError());
  TemporaryFPStore::ContainersDict nodes;
  for (const auto& [key, value] : *entries) {
    const auto* fixtureID = std::get_if<platform::UUID>(&key);
    auto container = value.objectAs<ZQAbstractPersistentFPContainer>();
    if (!fixtureID || !container || !container->underlyingFPC())
      coder.failWithError(
          TarnovelError::decodingError("The payload store holds an entry that is no fixture's container.")
              .toError());
    nodes.emplace(*fixtureID, container->underlyingFPC());
  }
  auto effects = coder.decodeArrayOfObjectsOfClass<Effect>("effects");
  underlyingFPS_ = std::make_shared<TemporaryFPStore>(
      std::move(nodes), effects ? std::move(*effects) : std::vector<std::shared_ptr<Effect>>{});
  return true;
}

bool ZQPersistentFPStore::decodesAsMutableStore() {
  if (!platform::DecodingContext::boolean("ZQExpectsMutableFPStore").value_or(false)) return false;
  const auto creator = platform::DecodingContext::string("ZQDocumentCreatorVersion");
  return creator && ZQCompareVersionStrings(*creator, "2.4") < 0;
}

// ---- Registration

void registerArchivedPayloadStoreClasses() {
  auto& registry = platform::ClassRegistry::shared();
  using Base = ZQAbstractPersistentFPContainer;
  registry.registerClass<Base>("ZQAbstractPersistentFPContainer");
  registry.registerClass<ZQPersistentFPContainer, Base>(
      "ZQPersistentFPContainer", {.make = Base::makeForDecoding<ZQPersistentFPContainer>});
  registry.registerClass<ZQMutablePersistentFPContainer, ZQPersistentFPContainer>(
      "ZQMutablePersistentFPContainer", {.make = Base::makeForDecoding<ZQMutablePersistentFPContainer>});
  registry.registerClass<ZQPersistentFPBeamContainer, Base>(
      "ZQPersistentFPBeamContainer", {.make = Base::makeForDecoding<ZQPersistentFPBeamContainer>});
  registry.registerClass<ZQMutablePersistentFPBeamContainer, ZQPersistentFPBeamContainer>(
      "ZQMutablePersistentFPBeamContainer",
      {.make = Base::makeForDecoding<ZQMutablePersistentFPBeamContainer>});
  registry.registerClass<ZQPersistentFPStore>(
      "ZQPersistentFPStore",
      {.make = [](platform::KeyedUnarchiver&) -> std::shared_ptr<platform::Archivable> {
        if (ZQPersistentFPStore::decodesAsMutableStore()) {
          auto store = ZQMutablePersistentFPStore::make(nullptr);
          store->substitutedForPlainStore_ = true;
          return store;
        }
        return ZQPersistentFPStore::make(nullptr);
      }});
  registry.registerClass<ZQMutablePersistentFPStore, ZQPersistentFPStore>(
      "ZQMutablePersistentFPStore",
      {.make = [](platform::KeyedUnarchiver&) -> std::shared_ptr<platform::Archivable> {
        return ZQMutablePersistentFPStore::make(nullptr);
      }});
}

}  // namespace tarnovel
