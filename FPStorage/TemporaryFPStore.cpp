#include "FPStorage/TemporaryFPStore.h"

#include "FPStorage/DataTypes.h"
#include "FPStorage/NodeTreeFill.h"
#include "platform/log/Assert.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace tarnovel {

namespace {

constexpr std::int64_t kMaxSubnodeIndex = 0xFFFE;

// Mutable, unlocked and silent: the storage of every scratch node.
TemporaryFPCNode::Storage scratchStorage(PconSingleLevelStorageBuffer<Feature> buffer) {
  return TemporaryFPCNode::Storage(true, std::move(buffer), AnyPconLock(PconNoLock()));
}

}  // namespace

// ---- TemporaryFPCNode

TemporaryFPCNode::TemporaryFPCNode(Token, FPLevel level, Storage storage, std::optional<Subnodes> subnodes)
    : level_(level), storage_(std::move(storage)), subnodes_(std::move(subnodes)) {}

std::shared_ptr<TemporaryFPCNode> TemporaryFPCNode::make(FPLevel level,
                                                         std::span<const Feature> storableFeatures) {
  std::vector<Feature> kept;
  for (const Feature& feature : storableFeatures)
    if (tarnovel::level(feature) == level) kept.push_back(feature);
  PconResult<PconNodeLayout<Feature>> layout = PconNodeLayout<Feature>::init(std::span<const Feature>(kept));
  if (!layout)
    platform::fatal(fmt::format("Error while creating PconNodeLayout for {} level: {}.", stringValue(level),
                                layout.error().description()));
  std::optional<Subnodes> subnodes;
  if (level == FPLevel::fixture) subnodes = Subnodes{make(FPLevel::segment, storableFeatures)};
  return std::make_shared<TemporaryFPCNode>(
      Token{}, level, scratchStorage(PconSingleLevelStorageBuffer<Feature>::make(*layout, true)),
      std::move(subnodes));
}

void TemporaryFPCNode::setDefined(bool defined, const Feature& feature) {
  if (level_ == FPLevel::segment && tarnovel::level(feature) == FPLevel::fixture)
    platform::fatal(fmt::format("The fixture-level feature {} cannot be defined at a segment-level node.",
                                feature.stringValue()));
  if (!defined) {
    definedFeatures_.erase(feature);
    return;
  }
  definedFeatures_.insert(feature);
  if (tarnovel::level(feature) != level_) return;
  if (storage_.buffer().layout().containsFeature(feature)) return;
  std::vector<Feature> features = storage_.features();
  features.push_back(feature);
  PconResult<Storage> relaid = Storage::relayout(storage_, std::span<const Feature>(features));
  if (!relaid)
    platform::fatal(fmt::format("Error while adding feature {} to PconSingleLevelStorage: {}.",
                                feature.stringValue(), relaid.error().description()));
  storage_ = std::move(*relaid);
}

TemporaryFPCNode::Subnodes TemporaryFPCNode::existingSubnodes() const {
  return subnodes_ ? *subnodes_ : Subnodes{};
}

void TemporaryFPCNode::setExistingSubnodes(Subnodes subnodes) {
  if (!subnodes_) platform::fatal("existingSubnodes invoked on a dummy instance.");
  if (subnodes.empty()) platform::fatal("A fixture-level node needs at least one subnode.");
  if (subnodes.size() > static_cast<std::size_t>(kMaxSubnodeIndex) + 1)
    platform::fatal(fmt::format("{} subnodes are more than segment indexes can address.", subnodes.size()));
  for (const auto& subnode : subnodes)
    if (!subnode || subnode->level() != FPLevel::segment)
      platform::fatal("The subnodes of a fixture-level node are segment-level nodes.");
  *subnodes_ = std::move(subnodes);
}

TemporaryFPCNode& TemporaryFPCNode::subcontainerAt(std::int64_t index) {
  if (!subnodes_) platform::fatal("container(at:) invoked on a dummy instance.");
  if (index < 0 || index > kMaxSubnodeIndex)
    platform::fatal(fmt::format("Subnode index {} is out of range.", index));
  Subnodes& subnodes = *subnodes_;
  const auto needed = static_cast<std::size_t>(index) + 1;
  if (needed > subnodes.size()) {
    if (needed > subnodes.capacity()) subnodes.reserve(std::max(subnodes.capacity() * 2, needed));
    while (subnodes.size() < needed) subnodes.push_back(subnodes.back()->deepCopy());
  }
  return *subnodes[static_cast<std::size_t>(index)];
}

std::shared_ptr<TemporaryFPCNode> TemporaryFPCNode::deepCopy() const {
  std::optional<Subnodes> subnodes;
  if (subnodes_) {
    subnodes.emplace();
    subnodes->reserve(subnodes_->size());
    for (const auto& subnode : *subnodes_) subnodes->push_back(subnode->deepCopy());
    if (level_ == FPLevel::fixture && subnodes->empty())
      platform::fatal("A fixture-level node needs at least one subnode.");
  }
  auto copy = std::make_shared<TemporaryFPCNode>(Token{}, level_, scratchStorage(storage_.buffer()),
                                                 std::move(subnodes));
  copy->definedFeatures_ = definedFeatures_;
  return copy;
}

PconResult<void> TemporaryFPCNode::encodeProperties(const Feature& feature,
                                                    platform::KeyedArchiver& archiver) const {
  if (feature.isCustom()) platform::fatal("Property is not a standard property.");
  return withPayloadType(feature, [&]<class P>(std::type_identity<P>) -> PconResult<void> {
    PconResult<P> payload = storage_.template payload<P>(feature);
    if (!payload) return std::unexpected(std::move(payload.error()));
    encodePayloadProperties(AnyFeaturePayload(*payload), feature, archiver);
    return {};
  });
}

PconResult<void> TemporaryFPCNode::decodeProperties(const Feature& feature,
                                                    platform::KeyedUnarchiver& unarchiver) {
  if (feature.isCustom()) platform::fatal("Property is not a standard property.");
  return withPayloadType(feature, [&]<class P>(std::type_identity<P>) -> PconResult<void> {
    PconResult<P> stored = storage_.template payload<P>(feature);
    if (!stored) return std::unexpected(std::move(stored.error()));
    AnyFeaturePayload payload(*stored);
    decodePayloadProperties(payload, feature, unarchiver);
    return storage_.setPayload(std::get<P>(payload), feature);
  });
}

// ---- TemporaryFPStore

std::shared_ptr<TemporaryFPCNode> TemporaryFPStore::container(const platform::UUID& fixtureID) const {
  auto found = fpContainersDict_.find(fixtureID);
  return found == fpContainersDict_.end() ? nullptr : found->second;
}

bool TemporaryFPStore::isEmpty() const {
  return std::ranges::all_of(fpContainersDict_,
                             [](const auto& entry) { return !entry.second || entry.second->isEmpty(); });
}

// ---- Into persistent containers

std::expected<void, PersistentFPContainer::FillError> fillFromTemporaryNode(
    std::span<const Feature> features, const TemporaryFPCNode& node, PersistentFPContainer& container) {
  return node_tree_fill_detail::fill(features, node, container);
}

std::expected<std::shared_ptr<PersistentFPContainer>, PersistentFPContainer::FillError>
makePersistentFPContainer(const TemporaryFPCNode& node, std::span<const Feature> storableFeatures,
                          bool isMutable) {
  return PersistentFPContainer::makeFromNodeTree(
      node.level(), storableFeatures, isMutable, [&](PersistentFPContainer& container) {
        return fillFromTemporaryNode(storableFeatures, node, container);
      });
}

}  // namespace tarnovel
