#include "FPStorage/LegacyPersistentFPCNode.h"

#include "FPStorage/DataTypes.h"
#include "FPStorage/NodeTreeFill.h"
#include "TarnovelBase/Property.h"
#include "TarnovelBase/TarnovelError.h"
#include "platform/coding/Coding.h"
#include "platform/log/Assert.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace tarnovel {

namespace {

constexpr std::int64_t kMaxSubnodeIndex = 0xFFFE;

AnyPconLock lockFor(bool isMutable) {
  return isMutable ? AnyPconLock(OSAllocatedUnfairLock()) : AnyPconLock(PconNoLock());
}

// The feature and property a content key names, or none.
struct NamedProperty {
  Feature feature;
  Property property;
  PconValueType valueType;
};

std::optional<NamedProperty> propertyNamed(const std::string& key) {
  if (isCustomFeatureIdentifier(key))
    return NamedProperty{Feature::custom(key), Property::custom(key), PconValueType::customValue};
  const std::optional<StandardProperty> standard = initFromString<StandardProperty>(key);
  if (!standard) return std::nullopt;
  return NamedProperty{Feature::standard(feature(*standard)), Property::standard(*standard),
                       sessionPropertyValueType(*standard)};
}

[[noreturn]] void failWithPconError(const platform::KeyedDecodingContainer& container, const std::string& key,
                                    const PconError& error) {
  const std::string text = error.description();
  container.superDecoder(key).failWithCustomError(error, text);
}

}  // namespace

void decodeNodeProperties(const platform::KeyedDecodingContainer& container,
                          PconSingleLevelStorage<Feature>& storage) {
  for (const std::string& key : container.allKeys()) {
    std::optional<NamedProperty> named = propertyNamed(key);
    if (!named)
      container.superDecoder(key).failWithCustomError(
          TarnovelError::decodingError("Invalid property: " + key), "Invalid property: " + key);
    platform::Decoder valueDecoder = container.superDecoder(key);
    const AnyPconValue value = decodePconValue(valueDecoder, named->valueType);
    PconResult<void> written =
        withPayloadType(named->feature, [&]<class P>(std::type_identity<P>) -> PconResult<void> {
          PconResult<P> payload = storage.template payload<P>(named->feature);
          if (!payload) return std::unexpected(std::move(payload.error()));
          PconResult<void> set = setValueForProperty(*payload, named->property, value);
          if (!set) return set;
          return storage.setPayload(*payload, named->feature);
        });
    if (!written) failWithPconError(container, key, written.error());
  }
}

// ---- LegacyPersistentFPCNode

LegacyPersistentFPCNode::LegacyPersistentFPCNode(Token, FPLevel level, Storage storage,
                                                 std::set<Feature> definedFeatures,
                                                 std::optional<Subnodes> subnodes)
    : level_(level),
      storage_(std::move(storage)),
      definedFeatures_(std::move(definedFeatures)),
      subnodes_(std::move(subnodes)) {}

std::shared_ptr<LegacyPersistentFPCNode> LegacyPersistentFPCNode::make(FPLevel level, Storage storage,
                                                                       std::set<Feature> definedFeatures,
                                                                       Subnodes subnodes) {
  std::optional<Subnodes> list;
  if (level == FPLevel::fixture) {
    if (subnodes.empty()) platform::fatal("A fixture-level legacy node needs at least one subnode.");
    for (const auto& subnode : subnodes)
      if (!subnode || subnode->level() != FPLevel::segment || subnode->isMutable() != storage.isMutable())
        platform::fatal("The subnodes of a legacy node are segment-level nodes of its mutability.");
    list = std::move(subnodes);
  } else if (!subnodes.empty()) {
    platform::fatal("A segment-level legacy node has no subnodes.");
  }
  return std::make_shared<LegacyPersistentFPCNode>(Token{}, level, std::move(storage),
                                                   std::move(definedFeatures), std::move(list));
}

std::shared_ptr<LegacyPersistentFPCNode> LegacyPersistentFPCNode::decode(
    platform::Decoder& decoder, const DecodingConfiguration& configuration) {
  const platform::KeyedDecodingContainer record = decoder.container();
  const platform::KeyedDecodingContainer content = record.nestedContainer("content");

  std::set<Feature> defined;
  for (const std::string& key : content.allKeys()) {
    std::optional<NamedProperty> named = propertyNamed(key);
    if (!named)
      content.superDecoder(key).failWithCustomError(TarnovelError::decodingError("Invalid property: " + key),
                                                    "Invalid property: " + key);
    defined.insert(named->feature);
  }

  const std::vector<Feature> contentFeatures(defined.begin(), defined.end());
  PconResult<PconNodeLayout<Feature>> layout =
      PconNodeLayout<Feature>::init(std::span<const Feature>(contentFeatures));
  if (!layout) decoder.failWithCustomError(layout.error(), layout.error().description());
  Storage storage(true, PconSingleLevelStorageBuffer<Feature>::make(*layout, true),
                  AnyPconLock(OSAllocatedUnfairLock()));
  decodeNodeProperties(content, storage);

  if (!configuration.isMutable) {
    storage = Storage(false, storage.buffer(), AnyPconLock(PconNoLock()));
  } else {
    std::set<Feature> all = defined;
    all.insert(Feature::allStandardFeatures().begin(), Feature::allStandardFeatures().end());
    const std::vector<Feature> allFeatures(all.begin(), all.end());
    PconResult<PconNodeLayout<Feature>> fullLayout =
        PconNodeLayout<Feature>::init(std::span<const Feature>(allFeatures));
    if (!fullLayout) decoder.failWithCustomError(fullLayout.error(), fullLayout.error().description());
    Storage full(true, PconSingleLevelStorageBuffer<Feature>::make(*fullLayout, true),
                 AnyPconLock(OSAllocatedUnfairLock()));
    PconResult<void> copied = full.copyPayloads(std::span<const Feature>(contentFeatures), storage);
    if (!copied) decoder.failWithCustomError(copied.error(), copied.error().description());
    storage = std::move(full);
  }

  std::optional<Subnodes> subnodes;
  if (configuration.level == FPLevel::fixture) {
    platform::UnkeyedDecodingContainer list = record.nestedUnkeyedContainer("subcontainers");
    if (list.count() == 0)
      decoder.failWithCustomError(TarnovelError::decodingError("Number of subcontainers must not be zero."),
                                  "Number of subcontainers must not be zero.");
    if (list.count() > maxSubnodeCount) {
      const std::string text = fmt::format("Too many subcontainers: {}.", list.count());
      decoder.failWithCustomError(TarnovelError::decodingError(text), text);
    }
    subnodes.emplace();
    subnodes->reserve(list.count());
    const DecodingConfiguration segmentConfiguration{configuration.isMutable, FPLevel::segment};
    while (!list.isAtEnd()) {
      platform::Decoder element = list.superDecoder();
      subnodes->push_back(decode(element, segmentConfiguration));
    }
    const std::set<Feature>& first = subnodes->front()->definedFeatures();
    defined.insert(first.begin(), first.end());
  }
  return std::make_shared<LegacyPersistentFPCNode>(Token{}, configuration.level, std::move(storage),
                                                   std::move(defined), std::move(subnodes));
}

std::shared_ptr<LegacyPersistentFPCNode> LegacyPersistentFPCNode::copy(const LegacyPersistentFPCNode& node,
                                                                       bool isMutable) {
  std::optional<Subnodes> subnodes;
  if (node.subnodes_) {
    subnodes.emplace();
    subnodes->reserve(node.subnodes_->size());
    for (const auto& subnode : *node.subnodes_) subnodes->push_back(copy(*subnode, isMutable));
    if (node.level_ == FPLevel::fixture && subnodes->empty())
      platform::fatal("A fixture-level legacy node needs at least one subnode.");
  }
  return std::make_shared<LegacyPersistentFPCNode>(
      Token{}, node.level_, Storage(isMutable, node.storage_.buffer(), lockFor(isMutable)),
      node.definedFeatures_, std::move(subnodes));
}

LegacyPersistentFPCNode& LegacyPersistentFPCNode::container(std::int64_t index) {
  if (!subnodes_) platform::fatal("container(at:) invoked on a dummy instance.");
  if (index < 0 || index > kMaxSubnodeIndex)
    platform::fatal(fmt::format("Subnode index {} is out of range.", index));
  Subnodes& subnodes = *subnodes_;
  const auto needed = static_cast<std::size_t>(index) + 1;
  if (needed > subnodes.size()) {
    if (!isMutable()) return *subnodes.back();
    if (needed > subnodes.capacity()) subnodes.reserve(std::max(subnodes.capacity() * 2, needed));
    while (subnodes.size() < needed) {
      const LegacyPersistentFPCNode& last = *subnodes.back();
      subnodes.push_back(copy(last, last.isMutable()));
    }
  }
  return *subnodes[static_cast<std::size_t>(index)];
}

// ---- Into persistent containers

std::expected<void, PersistentFPContainer::FillError> fillFromLegacyNode(std::span<const Feature> features,
                                                                         const LegacyPersistentFPCNode& node,
                                                                         PersistentFPContainer& container) {
  return node_tree_fill_detail::fill(features, node, container);
}

std::expected<std::shared_ptr<PersistentFPContainer>, PersistentFPContainer::FillError>
makePersistentFPContainer(const LegacyPersistentFPCNode& node, std::span<const Feature> storableFeatures,
                          bool isMutable) {
  return PersistentFPContainer::makeFromNodeTree(
      node.level(), storableFeatures, isMutable, [&](PersistentFPContainer& container) {
        return fillFromLegacyNode(storableFeatures, node, container);
      });
}

}  // namespace tarnovel
