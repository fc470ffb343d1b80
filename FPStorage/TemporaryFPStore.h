#pragma once

// The scratch store of the old keyed-archive form of payload stores: per
// fixture a tree of nodes (a fixture-level node whose subnodes are its beam
// groups' segment-level nodes) and the store's effects. The archive wrappers
// of that form read an archive into a TemporaryFPStore, defining features and
// decoding their properties node by node; the preset that reads it then turns
// each tree into a persistent container (makePersistentFPContainer) and drops
// the scratch store.
//
//   auto node = TemporaryFPCNode::make(FPLevel::fixture, storableFeatures);
//   node->setDefined(true, Feature::focus);
//   node->decodeProperties(Feature::focus, unarchiver);      // "focus"
//   node->subcontainerAt(2).decodeProperties(Feature::intensity, unarchiver);
//   TemporaryFPStore store({{fixtureID, node}}, effects);
//
// What the nodes decide:
// - A node's storage holds only features of the node's own level (custom
//   features are fixture-level; intensity, colour, pan/tilt and shutter are
//   segment-level): storable features of the other level are dropped when the
//   node is made. A fixture-level node's definedFeatures may name features of
//   both levels and is the authority on what the fixture defines.
// - A fixture-level node always has at least one subnode (it starts with
//   one); a segment-level node has none and asking it for one stops the
//   program ("container(at:) invoked on a dummy instance.").
// - subcontainerAt(i) grows the list to i + 1 nodes, each new one a deep copy
//   of the one before it (sharing its payload bytes until one side is
//   written); i is at most 0xFFFE.
// - Storages are mutable, lock nothing (PconNoLock) and report nothing: a
//   scratch store and its nodes belong to the one thread that reads or writes
//   the archive.
// - As FPCNodes they answer the typed reads and writes (BaseFPCNode.h): an
//   absent feature reads as its default and is not written; at the fixture
//   level a segment-capable feature reads from subnode 0 and writes every
//   subnode.
// - Property coding (encodeProperties / decodeProperties) handles standard
//   features only (a custom one stops the program: the wrappers archive
//   custom values their own way): each property under its text ("panAngle"),
//   in Feature::properties order. A property missing from the archive, or one
//   whose value does not fit (an 8-bit property given 300, logged as a
//   warning), reads as its value type's default; the document stays readable.
//   A storage failure (the feature has no slot here) is returned; the
//   unarchiver's own decoding errors end the enclosing read as usual.

#include "FPStorage/BaseFPCNode.h"
#include "FPStorage/Effect.h"
#include "FPStorage/PconError.h"
#include "FPStorage/PconSingleLevelStorage.h"
#include "FPStorage/PersistentFPContainer.h"
#include "FixtureSpecs/FPLevel.h"
#include "TarnovelBase/Feature.h"
#include "platform/core/Error.h"
#include "platform/core/UUID.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <unordered_map>
#include <vector>

namespace tarnovel::platform {
class KeyedArchiver;
class KeyedUnarchiver;
}  // namespace tarnovel::platform

namespace tarnovel {

class TemporaryFPCNode final : public TreeFPCNodeAccessors<TemporaryFPCNode> {
  struct Token {
    explicit Token() = default;
  };

 public:
  using Storage = PconSingleLevelStorage<Feature>;
  using Subnodes = std::vector<std::shared_ptr<TemporaryFPCNode>>;

  // A node of the level whose storage holds the storable features of that
  // level with their default payloads; nothing defined. A fixture-level node
  // gets one segment-level subnode made from the same features. A feature
  // given twice stops the program ("Error while creating PconNodeLayout for
  // <Fixture|Segment> level: ...").
  static std::shared_ptr<TemporaryFPCNode> make(FPLevel level, std::span<const Feature> storableFeatures);
  static std::shared_ptr<TemporaryFPCNode> make(FPLevel level,
                                                std::initializer_list<Feature> storableFeatures) {
    return make(level, std::span<const Feature>(storableFeatures.begin(), storableFeatures.size()));
  }

  TemporaryFPCNode(Token, FPLevel level, Storage storage, std::optional<Subnodes> subnodes);
  TemporaryFPCNode(const TemporaryFPCNode&) = delete;
  TemporaryFPCNode& operator=(const TemporaryFPCNode&) = delete;

  FPLevel level() const noexcept override { return level_; }
  const Storage& storage() const { return storage_; }
  Storage& storage() { return storage_; }

  // The features recorded as defined here; written without checks.
  const std::set<Feature>& definedFeatures() const { return definedFeatures_; }
  void setDefinedFeatures(std::set<Feature> features) { definedFeatures_ = std::move(features); }
  bool featureIsDefined(const Feature& feature) const { return definedFeatures_.contains(feature); }
  // True when nothing is defined here (subnodes are not looked at).
  bool isEmpty() const { return definedFeatures_.empty(); }

  // Defines or undefines the feature. A custom feature belongs at the
  // fixture level only, a fixture-level standard feature not at the segment
  // level: anything else stops the program. Defining a feature of the
  // node's level that has no slot adds one with its default payload (every
  // other payload kept); a segment-level feature defined at the fixture level
  // is only recorded (its payloads live in the subnodes). Undefining keeps
  // the slot and its payload.
  void setDefined(bool defined, const Feature& feature);

  // The subnodes in order: none for a segment-level node.
  Subnodes existingSubnodes() const;
  // Replaces the subnodes by these very nodes. A segment-level node stops the
  // program ("existingSubnodes invoked on a dummy instance."), and so does an
  // empty list, a null node or more than 0xFFFF nodes.
  void setExistingSubnodes(Subnodes subnodes);
  // Subnode `index`, growing the list up to it (see the top of this file).
  TemporaryFPCNode& subcontainerAt(std::int64_t index);

  // For the node reads and writes: the existing subnodes only.
  std::int64_t subcontainerCount() const {
    return subnodes_ ? static_cast<std::int64_t>(subnodes_->size()) : 0;
  }
  const std::shared_ptr<TemporaryFPCNode>& subcontainer(std::int64_t index) const {
    return (*subnodes_)[static_cast<std::size_t>(index)];
  }

  // The feature's properties under their keys (see the top of this file).
  // Only inside an encodeWithCoder / KeyedUnarchiver::read, as every coder
  // call.
  PconResult<void> encodeProperties(const Feature& feature, platform::KeyedArchiver& archiver) const;
  PconResult<void> decodeProperties(const Feature& feature, platform::KeyedUnarchiver& unarchiver);

 private:
  // Same level and definitions, a storage sharing this one's bytes, and
  // deep copies of the subnodes.
  std::shared_ptr<TemporaryFPCNode> deepCopy() const;

  FPLevel level_;
  Storage storage_;
  std::set<Feature> definedFeatures_;
  std::optional<Subnodes> subnodes_;  // none: the dummy list of a segment-level node
};

static_assert(BaseFPCNode<TemporaryFPCNode>);

class TemporaryFPStore {
 public:
  using ContainersDict = std::unordered_map<platform::UUID, std::shared_ptr<TemporaryFPCNode>>;

  TemporaryFPStore(ContainersDict fpContainersDict, std::vector<std::shared_ptr<Effect>> effects)
      : fpContainersDict_(std::move(fpContainersDict)), effects_(std::move(effects)) {}

  const ContainersDict& fpContainersDict() const { return fpContainersDict_; }
  const ContainersDict& allContainers() const { return fpContainersDict_; }
  void setFpContainersDict(ContainersDict containers) { fpContainersDict_ = std::move(containers); }
  // The fixture's node tree, or null.
  std::shared_ptr<TemporaryFPCNode> container(const platform::UUID& fixtureID) const;

  // In archive order.
  const std::vector<std::shared_ptr<Effect>>& effects() const { return effects_; }

  // True when no fixture's node defines a feature; effects do not count.
  bool isEmpty() const;

 private:
  ContainersDict fpContainersDict_;
  std::vector<std::shared_ptr<Effect>> effects_;
};

// Fills a new persistent container from a fixture-level scratch node: the
// given features that the node defines are defined in the container, then
// the fixture level and each subnode's segment are copied over, each level
// taking only its own features (NodeTreeFill.h says the details). The first
// storage failure ends the fill and is returned.
std::expected<void, PersistentFPContainer::FillError> fillFromTemporaryNode(std::span<const Feature> features,
                                                                            const TemporaryFPCNode& node,
                                                                            PersistentFPContainer& container);

// The persistent container of a fixture-level scratch node: laid out for the
// storable features, filled from the node, then given the mutability; a
// failed fill builds nothing.
std::expected<std::shared_ptr<PersistentFPContainer>, PersistentFPContainer::FillError>
makePersistentFPContainer(const TemporaryFPCNode& node, std::span<const Feature> storableFeatures,
                          bool isMutable);

}  // namespace tarnovel
