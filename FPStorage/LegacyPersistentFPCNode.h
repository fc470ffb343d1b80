#pragma once

// The payload trees of documents written before version 5.7: per fixture a
// fixture-level node whose "content" holds the fixture-level properties and
// whose "subcontainers" are its segment-level nodes, in the structured
// encoding. The store archive reader decodes one tree per fixture, turns it
// into a persistent container at once and drops it; trees are never written.
//
//   auto node = LegacyPersistentFPCNode::decode(decoder, {.isMutable = true, .level = FPLevel::fixture});
//   auto container = makePersistentFPContainer(*node, node->definedFeatures(), true);
//
// The record (a keyed container):
//   "content"        property text -> value: "intensity", "panAngle", ... or a
//                    custom feature's identifier ("custom..."), each value in
//                    its value type's structured form; absent properties keep
//                    their defaults
//   "subcontainers"  fixture level only: the segment-level records in order
//                    (at least one, at most 65535)
//   "level", "isMutable"  written by old versions, never read: the decoding
//                    configuration gives both
//
// What the nodes decide:
// - A node's storage has a slot for every feature its content names, at
//   either level (old fixture-level content may carry segment-level values);
//   a mutable node's storage also has slots for all 21 standard features.
// - Its defined features are the ones its content names; a fixture-level
//   node's also include those of its first subnode.
// - A mutable node's storage takes an unfair lock around each payload access;
//   a read-only node's storage (PconNoLock) refuses writes: a write through
//   a read-only node stops the program (trees are read, not edited).
// - container(i) on a mutable fixture-level node grows the subnodes to
//   i + 1, each new one a deep copy of the one before it (sharing its payload
//   bytes until one side is written); a read-only one answers its last
//   subnode for any i beyond it. i is at most 0xFFFE; a segment-level node
//   stops the program ("container(at:) invoked on a dummy instance.").
// - Decoding fails, building nothing, with TarnovelError::decodingError
//   ("Invalid property: <key>", "Number of subcontainers must not be zero.",
//   too many subcontainers) carried as the CodingError's customError, with a
//   storage failure (the PconError as customError), or with the decoder's own
//   errors.
// - A tree belongs to the one thread that reads the archive.

#include "FPStorage/BaseFPCNode.h"
#include "FPStorage/PconSingleLevelStorage.h"
#include "FPStorage/PersistentFPContainer.h"
#include "FixtureSpecs/FPLevel.h"
#include "TarnovelBase/Feature.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <vector>

namespace tarnovel::platform {
class Decoder;
class KeyedDecodingContainer;
}  // namespace tarnovel::platform

namespace tarnovel {

class LegacyPersistentFPCNode final : public TreeFPCNodeAccessors<LegacyPersistentFPCNode> {
  struct Token {
    explicit Token() = default;
  };

 public:
  using Storage = PconSingleLevelStorage<Feature>;
  using Subnodes = std::vector<std::shared_ptr<LegacyPersistentFPCNode>>;

  struct DecodingConfiguration {
    bool isMutable = false;
    FPLevel level = FPLevel::fixture;
  };

  // The most subnodes a record may have: segment indexes are 16 bits.
  static constexpr std::size_t maxSubnodeCount = 0xFFFF;

  // Reads one node record (see the top of this file); failures are thrown
  // to the decoder's entry point.
  static std::shared_ptr<LegacyPersistentFPCNode> decode(platform::Decoder& decoder,
                                                         const DecodingConfiguration& configuration);

  // A node from its parts: a fixture-level node needs at least one subnode,
  // each segment-level with the node's mutability; a segment-level node
  // takes none. The storage's mutability is the node's.
  static std::shared_ptr<LegacyPersistentFPCNode> make(FPLevel level, Storage storage,
                                                       std::set<Feature> definedFeatures, Subnodes subnodes);

  // A deep copy with the given mutability: the storage shares this one's
  // bytes (an unfair lock when mutable, PconNoLock otherwise), the subnodes
  // are copied likewise.
  static std::shared_ptr<LegacyPersistentFPCNode> copy(const LegacyPersistentFPCNode& node, bool isMutable);

  LegacyPersistentFPCNode(Token, FPLevel level, Storage storage, std::set<Feature> definedFeatures,
                          std::optional<Subnodes> subnodes);
  LegacyPersistentFPCNode(const LegacyPersistentFPCNode&) = delete;
  LegacyPersistentFPCNode& operator=(const LegacyPersistentFPCNode&) = delete;

  bool isMutable() const { return storage_.isMutable(); }
  FPLevel level() const noexcept override { return level_; }
  const Storage& storage() const { return storage_; }
  Storage& storage() { return storage_; }
  const std::set<Feature>& definedFeatures() const { return definedFeatures_; }

  // Subnode `index` (see the top of this file).
  LegacyPersistentFPCNode& container(std::int64_t index);

  // For the node reads and writes: the existing subnodes only.
  std::int64_t subcontainerCount() const {
    return subnodes_ ? static_cast<std::int64_t>(subnodes_->size()) : 0;
  }
  const std::shared_ptr<LegacyPersistentFPCNode>& subcontainer(std::int64_t index) const {
    return (*subnodes_)[static_cast<std::size_t>(index)];
  }

 private:
  FPLevel level_;
  Storage storage_;
  std::set<Feature> definedFeatures_;
  std::optional<Subnodes> subnodes_;  // none: the dummy list of a segment-level node
};

static_assert(BaseFPCNode<LegacyPersistentFPCNode>);

// Reads a node's properties from a keyed container under property keys into
// a single-level storage laid out for the features the keys name: per key the
// property ("custom..." a custom feature's value, otherwise the text of a
// standard property), its value in the property's value type, set into the
// feature's payload and written back. Throws TarnovelError::decodingError
// ("Invalid property: <key>"), the storage's PconError, or the decoder's
// errors. Keys are taken in the container's order.
void decodeNodeProperties(const platform::KeyedDecodingContainer& container,
                          PconSingleLevelStorage<Feature>& storage);

// Fills a new persistent container from a fixture-level tree: the given
// features that the tree defines are defined in the container, then the
// fixture level and each subnode's segment are copied over, each level taking
// only its own features (so segment values in the fixture's content are not
// used; NodeTreeFill.h says the details). The first storage failure ends the
// fill and is returned.
std::expected<void, PersistentFPContainer::FillError> fillFromLegacyNode(std::span<const Feature> features,
                                                                         const LegacyPersistentFPCNode& node,
                                                                         PersistentFPContainer& container);

// The persistent container of a fixture-level tree: laid out for the storable
// features, filled from the tree, then given the mutability; a failed fill
// builds nothing.
std::expected<std::shared_ptr<PersistentFPContainer>, PersistentFPContainer::FillError>
makePersistentFPContainer(const LegacyPersistentFPCNode& node, std::span<const Feature> storableFeatures,
                          bool isMutable);

}  // namespace tarnovel
