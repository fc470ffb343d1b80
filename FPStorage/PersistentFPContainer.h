#pragma once

// The stored payloads of one fixture in a stored look (a preset, the
// document's defaults and overrides): which features the look defines for the
// fixture, and the payloads of the fixture level and of every beam segment in
// one multi-level storage keyed by Feature.
//
//   auto container = PersistentFPContainer::make(features, /*isMutable*/ true);
//   container->setDefined(true, Feature::intensity);
//   PersistentFPCNode node = container->node(FPCNodeSelector::segment(1));
//   node.setIntensity(IntensityPayload{0.5});       // the FPCNode accessors
//
// Decisions callers rely on:
// - Mutability is the lock's type and never changes: an unfair lock for a
//   mutable container, the no-op lock for an immutable one, which is never
//   written and read from any thread without locking. A copy with the other
//   mutability is a new container (makeCopy).
// - Storable and defined features are separate: the storage may hold slots
//   for undefined features; defining a feature gives it a slot at its level
//   (segment for intensity, colour, pan/tilt and shutter, fixture for every
//   other feature, custom ones included); undefining keeps slot and payload,
//   so defining again brings the old payload back. Slots are never removed.
// - Segments: N >= 1. A node for segment i >= N grows a mutable container
//   to i + 1 segments (each new one a copy of segment N - 1; index 0xFFFF
//   stops the program); an immutable container answers with segment N - 1.
//   compactStorage() drops trailing segments equal to their predecessor over
//   the defined features.
// - Writes: writePayload first lets the fixture's feature spec constrain the
//   payload (outside the lock); a payload the spec rejects is dropped with
//   the debug message "Ignoring invalid payload for feature %s." and no
//   error. A write into an immutable container is refused with `immutable`
//   (node writes refuse it before that with a soft assertion).
// - Change handling (mutable containers, inside the write, under the lock):
//   one undo action per feature until the owner breaks undo coalescing,
//   named after the feature; then the change is reported: collected while a
//   batch is open on the main thread, otherwise handed to the owner at once
//   as a one-feature set. Definition changes always register their own undo
//   action and are reported at once, never batched.
// - Undoing a payload change at a segment that compaction dropped since
//   grows the segment list back to cover it first (the dropped segments were
//   equal to the last kept one), so the undo restores what it recorded.
// - Lock order: the container's lock before its owner's; the owner never
//   takes a container's lock while it holds its own. The change handler and
//   whatever the owner does in containerFeaturesDidChange must not read or
//   write payloads of the same container.
// - The owner (the persistent store) is held weakly; without one nothing is
//   validated, registered or reported.
//
// The archived record (encode / decode) and the migration of documents made
// before 3.1 are in PersistentFPContainerArchive.cpp; copying between
// containers (adopt) in FPAdoption.cpp.

#include "FPStorage/BaseFPCNode.h"
#include "FPStorage/CentralizedFPContainer.h"
#include "FPStorage/LockedMultiLevelStorage.h"
#include "FPStorage/PconError.h"
#include "FPStorage/PconLock.h"
#include "FPStorage/PconMultiLevelStorage.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/FeaturePayload.h"
#include "TarnovelBase/TarnovelError.h"
#include "platform/dispatch/Locks.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <variant>
#include <vector>

namespace tarnovel::platform {
class UndoManager;
class Encoder;
class Decoder;
class IndexSet;
}  // namespace tarnovel::platform

namespace tarnovel {

class BeamSegmentsMap;
class FixtureSpec;
class PersistentFPContainer;

// What a container needs of the store that owns it.
class PersistentFPContainerOwner {
 public:
  virtual ~PersistentFPContainerOwner() = default;

  // Read without the owner's lock, from the change handler.
  virtual bool disablesUndo() const = 0;
  // What the owner's undo-manager function gives, or null.
  virtual platform::UndoManager* undoManager() const = 0;
  // The spec of the container's fixture, or null.
  virtual std::shared_ptr<const FixtureSpec> fixtureSpecForContainer(
      const PersistentFPContainer& container) const = 0;
  // Reports changes of the features; called with the container's lock held
  // for payload changes.
  virtual void containerFeaturesDidChange(const PersistentFPContainer& container,
                                          const std::vector<Feature>& features) = 0;
};

// A live fixture state as a snapshot source: its spec and its payload buffer
// taken under its own lock (the buffer is shared, not copied).
class PersistentFPSnapshotSource {
 public:
  virtual ~PersistentFPSnapshotSource() = default;
  virtual const FixtureSpec& snapshotFixtureSpec() const = 0;
  virtual PconMultiLevelStorageBuffer<SessionFeature> snapshotBuffer() const = 0;
};

// One node of a persistent container: the container (held strongly) and a
// selector. Reads and writes go to the container with the node's selector.
class PersistentFPCNode final : public CentralizedFPCNodeAccessors<PersistentFPCNode> {
 public:
  PersistentFPCNode(std::shared_ptr<PersistentFPContainer> container, FPCNodeSelector selector)
      : container_(std::move(container)), selector_(selector) {}

  FPCNodeSelector selector() const { return selector_; }
  PersistentFPContainer& container() const { return *container_; }
  const std::shared_ptr<PersistentFPContainer>& sharedContainer() const { return container_; }

 private:
  std::shared_ptr<PersistentFPContainer> container_;
  FPCNodeSelector selector_;
};

class PersistentFPContainer final : public FPContainer,
                                    public std::enable_shared_from_this<PersistentFPContainer> {
  struct Private {};

 public:
  using FeatureKey = Feature;
  using Node = PersistentFPCNode;
  using Storage = PconMultiLevelStorage<Feature>;
  using Buffer = PconMultiLevelStorageBuffer<Feature>;
  using FeatureSet = std::set<Feature>;

  struct DecodingConfiguration {
    bool isMutable = false;
  };

  // What filling a container from an old node tree can fail with.
  using FillError = std::variant<PconError, TarnovelError>;
  using Fill = std::function<std::expected<void, FillError>(PersistentFPContainer& container)>;

  // ---- Construction

  // One segment, a slot with its default payload for each storable feature,
  // nothing defined. A feature given twice stops the program.
  static std::shared_ptr<PersistentFPContainer> make(std::span<const Feature> storableFeatures,
                                                     bool isMutable);
  // The other's payloads and defined features, laid out for the storable
  // features (which must include the other's defined ones). A copy from a
  // mutable into an immutable container drops redundant segments.
  static std::shared_ptr<PersistentFPContainer> makeCopy(const PersistentFPContainer& other,
                                                         std::span<const Feature> storableFeatures,
                                                         bool isMutable);
  // The other's storage (its buffer shared until one side writes) and
  // defined features under another mutability.
  static std::shared_ptr<PersistentFPContainer> makeCopy(const PersistentFPContainer& other, bool isMutable);
  // A snapshot of a live fixture state: its payloads, defining the spec's
  // features but lamp and command. A spec without segments gets one segment
  // of default payloads.
  static std::shared_ptr<PersistentFPContainer> makeSnapshot(const PersistentFPSnapshotSource& state,
                                                             bool isMutable);
  // From an old node tree: `rootLevel` must be the fixture level (else the
  // program stops); `fill` fills a mutable container without owner, made for
  // the storable features; its error is passed on and nothing is built.
  static std::expected<std::shared_ptr<PersistentFPContainer>, FillError> makeFromNodeTree(
      FPLevel rootLevel, std::span<const Feature> storableFeatures, bool isMutable, const Fill& fill);
  // The archived record; decoding errors are thrown as platform coding
  // errors (TarnovelError::decodingError and PconError as custom errors).
  static std::shared_ptr<PersistentFPContainer> decode(platform::Decoder& decoder,
                                                       DecodingConfiguration configuration);
  void encode(platform::Encoder& encoder) const;

  // Use the factories above.
  PersistentFPContainer(Private, Storage storage, FeatureSet definedFeatures, bool isMutable);
  PersistentFPContainer(const PersistentFPContainer&) = delete;
  PersistentFPContainer& operator=(const PersistentFPContainer&) = delete;

  // ---- Owner

  std::shared_ptr<PersistentFPContainerOwner> owner() const;
  void setOwner(std::weak_ptr<PersistentFPContainerOwner> owner);

  // ---- Definitions

  bool isMutable() const { return storage_.lock().isMutable(); }
  FeatureSet definedFeatures() const;
  bool featureIsDefined(const Feature& feature) const;
  bool featureIsDefined(const Feature& feature, const FixtureSpec&) const override {
    return featureIsDefined(feature);
  }
  bool isEmpty() const override;
  // Stops the program on an immutable container.
  void setDefined(bool defined, const Feature& feature);
  void setDefined(bool defined, const Feature& feature, const FixtureSpec&) override {
    setDefined(defined, feature);
  }
  // Undefines every defined feature (in Feature order).
  void clear() override;

  // ---- Nodes and payloads

  Node node(FPCNodeSelector selector);
  // One node per index, ascending; an index above 65535 stops the program.
  std::vector<Node> nodes(const platform::IndexSet& segments);
  std::int64_t numberOfSegments() const { return storage_.numberOfSegments(); }

  template <FeaturePayload P>
  PconResult<P> readPayload(const Feature& feature, FPCNodeSelector selector) const {
    return storage_.readPayload<P>(feature, selector);
  }
  template <FeaturePayload P>
  PconResult<void> writePayload(const P& payload, const Feature& feature, FPCNodeSelector selector) {
    if (!isMutable()) return std::unexpected(PconError::immutable());
    AnyFeaturePayload checked(std::in_place_type<P>, payload);
    if (!acceptPayload(checked, feature, selector)) return {};
    return storage_.writePayload(std::get<P>(checked), feature, selector);
  }

  // ---- Changes and maintenance

  void beginBatchChange();
  void endBatchChange();
  // Drops trailing segments equal to their predecessor; takes the lock.
  void compactStorage();
  // The next change of each feature registers a new undo action.
  void breakUndoCoalescing();
  // Turns one segment per beam (documents before 3.1) into one segment per
  // beam group of the map. Never fails towards the caller.
  void doMigrateBeamContainersToSegments(const BeamSegmentsMap& segments);

  // Bytes of the payload buffer (for the store's memory estimate).
  std::int64_t payloadBufferByteCount() const;
  // The payload buffer, shared (tests and copies).
  Buffer bufferSnapshot() const;
  // Runs read(buffer, definedFeatures) under the container's lock, so that
  // the payloads and the definitions belong together (a mixing session
  // takes the container over this way). `read` must not call back into
  // this container.
  template <class Read>
  decltype(auto) readContents(Read&& read) const {
    return storage_.withStorage([&](const Storage& storage) -> decltype(auto) {
      return std::forward<Read>(read)(storage.buffer(), definedFeatures_);
    });
  }

  // ---- Copying between containers (content adoption)

  // The payloads of `features` (intersected with what `source` defines),
  // defined in this container first; the fixture level and, for segment
  // features, each segment 0 ... N - 1 of the destination spec (only those
  // in `limitedToSegments` when given), taking the source's last segment for
  // segments beyond its count. Storage errors are passed on; what was
  // written stays.
  std::expected<void, PconError> adopt(const FeatureSet& features, const PersistentFPContainer& source,
                                       const FixtureSpec& destinationFixtureSpec,
                                       const std::optional<platform::IndexSet>& limitedToSegments);
  // Copies the segment-level payloads of `features` from one segment to
  // others of this container. Violated preconditions stop the program.
  std::expected<void, PconError> adopt(const FeatureSet& features, std::uint16_t fromSegmentIndex,
                                       const platform::IndexSet& toSegmentIndexes,
                                       const FixtureSpec& fixtureSpec);

  // Defines the feature as setDefined does, reporting whether it was new.
  bool defineFeature(const Feature& feature);

 private:
  using Locked = LockedMultiLevelStorage<Feature, AnyPconLock>;
  using ChangeDescriptor = PconMultiLevelStorageChangeDescriptor<Feature>;

  bool acceptPayload(AnyFeaturePayload& payload, const Feature& feature, FPCNodeSelector selector);
  void installChangeHandler(Storage& storage);
  void storageDidChange(const Feature& feature, const ChangeDescriptor& change);
  void reportChangedFeature(const Feature& feature, const std::shared_ptr<PersistentFPContainerOwner>& owner);
  void recordDefinitionChange(const Feature& feature, bool defined);
  void runPayloadUndo(const PconMultiLevelStorageUndo<Feature>& undo);
  // Lock held.
  void ensureSlot(Storage& storage, const Feature& feature);
  void compactStorageLocked(Storage& storage);
  // Copies the payloads of `features` of one level between two nodes.
  std::expected<void, PconError> copyNodePayloads(const PersistentFPContainer& source, FPCNodeSelector from,
                                                  FPCNodeSelector to, const FeatureSet& features,
                                                  FPLevel level);

  mutable Locked storage_;
  FeatureSet definedFeatures_;  // under the storage's lock

  mutable platform::UnfairLock ownerLock_;
  std::weak_ptr<PersistentFPContainerOwner> owner_;

  platform::UnfairLock coalescingLock_;
  std::optional<FeatureSet> changedFeaturesDuringUndoCoalescing_;

  // Touched on the main thread only.
  std::optional<FeatureSet> changedFeaturesDuringBatchChange_;
};

static_assert(CentralizedFPContainer<PersistentFPContainer>);
static_assert(CentralizedFPCNode<PersistentFPCNode>);
static_assert(BaseFPCNode<PersistentFPCNode>);

// The storage of algorithm "storage for a feature set": the features grouped
// by level, laid out with N segments, default payloads, no onChange.
PconResult<PconMultiLevelStorage<Feature>> makePersistentStorage(std::span<const Feature> features,
                                                                 std::int64_t numberOfSegments);

}  // namespace tarnovel
