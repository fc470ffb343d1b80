#include "FPStorage/PersistentFPContainer.h"

#include "FPStorage/DataTypes.h"
#include "FixtureSpecs/FPLevel.h"
#include "FixtureSpecs/FeatureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "platform/core/IndexSet.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/undo/UndoManager.h"

#include <fmt/core.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace tarnovel {

namespace {

using FeaturesByLevel = PconFixtureLayout<Feature>::FeaturesByLevel;

FeaturesByLevel groupByLevel(std::span<const Feature> features) {
  FeaturesByLevel byLevel{{FPLevel::fixture, {}}, {FPLevel::segment, {}}};
  for (const Feature& feature : features) byLevel[level(feature)].push_back(feature);
  return byLevel;
}

// The features of a layout, each at the level of the node layout holding it.
FeaturesByLevel layoutFeatures(const PconFixtureLayout<Feature>& layout) {
  return {{FPLevel::fixture, layout.fixtureFeaturesLayout().features()},
          {FPLevel::segment, layout.segmentFeaturesLayout().features()}};
}

PconFixtureLayout<Feature> withSegmentCount(const PconFixtureLayout<Feature>& layout, std::int64_t count) {
  return PconFixtureLayout<Feature>(layout.fixtureFeaturesLayout(), layout.segmentFeaturesLayout(), count);
}

void setSegmentCount(PconMultiLevelStorage<Feature>& storage, std::int64_t count) {
  storage.setBuffer(PconMultiLevelStorageBuffer<Feature>::copyWithNumberOfSegments(
      storage.buffer(), withSegmentCount(storage.layout(), count)));
}

bool isMainThread() {
  return platform::Scheduler::real().isMainThread();
}

}  // namespace

PconResult<PconMultiLevelStorage<Feature>> makePersistentStorage(std::span<const Feature> features,
                                                                 std::int64_t numberOfSegments) {
  PconResult<PconFixtureLayout<Feature>> layout =
      PconFixtureLayout<Feature>::init(groupByLevel(features), numberOfSegments);
  if (!layout) return std::unexpected(std::move(layout.error()));
  return PconMultiLevelStorage<Feature>(PconMultiLevelStorageBuffer<Feature>::make(*layout, true));
}

// ---- Construction

PersistentFPContainer::PersistentFPContainer(Private, Storage storage, FeatureSet definedFeatures,
                                             bool isMutable)
    : storage_(Storage(storage.buffer()),
               isMutable ? AnyPconLock(OSAllocatedUnfairLock()) : AnyPconLock(PconNoLock())),
      definedFeatures_(std::move(definedFeatures)) {
  if (storage.numberOfSegments() < 1) platform::fatal("A PersistentFPContainer needs at least one segment.");
}

void PersistentFPContainer::installChangeHandler(Storage& storage) {
  if (!isMutable()) return;
  std::weak_ptr<PersistentFPContainer> weak = weak_from_this();
  storage.setOnChange([weak](const Feature& feature, const ChangeDescriptor& change) {
    if (std::shared_ptr<PersistentFPContainer> container = weak.lock())
      container->storageDidChange(feature, change);
  });
}

std::shared_ptr<PersistentFPContainer> PersistentFPContainer::make(std::span<const Feature> storableFeatures,
                                                                   bool isMutable) {
  PconResult<Storage> storage = makePersistentStorage(storableFeatures, 1);
  if (!storage)
    platform::fatal(
        fmt::format("Error while creating PconFixtureLayout: {}.", storage.error().description()));
  auto container =
      std::make_shared<PersistentFPContainer>(Private{}, std::move(*storage), FeatureSet{}, isMutable);
  container->storage_.withStorage([&](Storage& inner) { container->installChangeHandler(inner); });
  return container;
}

std::shared_ptr<PersistentFPContainer> PersistentFPContainer::makeCopy(
    const PersistentFPContainer& other, std::span<const Feature> storableFeatures, bool isMutable) {
  // The buffer handle taken under the other's lock keeps the bytes as they
  // were: a later write there unshares first.
  auto [source, defined] = other.storage_.withStorage(
      [&](const Storage& storage) { return std::pair(storage.buffer(), other.definedFeatures_); });
  PconResult<Storage> storage = makePersistentStorage(storableFeatures, source.numberOfSegments());
  if (!storage)
    platform::fatal(
        fmt::format("Error while recreating PconMultiLevelStorage: {}.", storage.error().description()));
  FeaturesByLevel carried{{FPLevel::fixture, {}}, {FPLevel::segment, {}}};
  for (const Feature& feature : storableFeatures) {
    const FPLevel featureLevel = level(feature);
    if (source.layout().layoutForLevel(featureLevel).containsFeature(feature))
      carried[featureLevel].push_back(feature);
  }
  Buffer target = storage->buffer();
  if (PconResult<void> copied = Buffer::copyPayloads(target, source, carried); !copied)
    platform::fatal(
        fmt::format("Error while recreating PconMultiLevelStorage: {}.", copied.error().description()));
  auto container = std::make_shared<PersistentFPContainer>(Private{}, Storage(std::move(target)),
                                                           std::move(defined), isMutable);
  container->storage_.withStorage([&](Storage& inner) { container->installChangeHandler(inner); });
  if (other.isMutable() && !isMutable)
    container->storage_.withStorage([&](Storage& inner) { container->compactStorageLocked(inner); });
  return container;
}

std::shared_ptr<PersistentFPContainer> PersistentFPContainer::makeCopy(const PersistentFPContainer& other,
                                                                       bool isMutable) {
  auto [buffer, defined] = other.storage_.withStorage(
      [&](const Storage& storage) { return std::pair(storage.buffer(), other.definedFeatures_); });
  auto container = std::make_shared<PersistentFPContainer>(Private{}, Storage(std::move(buffer)),
                                                           std::move(defined), isMutable);
  container->storage_.withStorage([&](Storage& inner) { container->installChangeHandler(inner); });
  return container;
}

std::shared_ptr<PersistentFPContainer> PersistentFPContainer::makeSnapshot(
    const PersistentFPSnapshotSource& state, bool isMutable) {
  const FixtureSpec& spec = state.snapshotFixtureSpec();
  const PconMultiLevelStorageBuffer<SessionFeature> source = state.snapshotBuffer();
  const PconFixtureLayout<SessionFeature>& sessionLayout = source.layout();
  // A spec without segments still gets the one segment every container has.
  const std::int64_t segments = std::max<std::int64_t>(1, static_cast<std::int64_t>(spec.numberOfSegments()));
  const PconFixtureLayout<Feature> layout(convertedFromSession(sessionLayout.fixtureFeaturesLayout(), spec),
                                          convertedFromSession(sessionLayout.segmentFeaturesLayout(), spec),
                                          segments);
  Buffer buffer = Buffer::copyWithNumberOfSegments(source, layout);
  FeatureSet defined;
  for (const Feature& feature : spec.supportedFeatures())
    if (feature != Feature::lamp && feature != Feature::command) defined.insert(feature);
  auto container = std::make_shared<PersistentFPContainer>(Private{}, Storage(std::move(buffer)),
                                                           std::move(defined), isMutable);
  container->storage_.withStorage([&](Storage& inner) { container->installChangeHandler(inner); });
  return container;
}

std::expected<std::shared_ptr<PersistentFPContainer>, PersistentFPContainer::FillError>
PersistentFPContainer::makeFromNodeTree(FPLevel rootLevel, std::span<const Feature> storableFeatures,
                                        bool isMutable, const Fill& fill) {
  if (rootLevel != FPLevel::fixture)
    platform::fatal("A PersistentFPContainer can only be made from a fixture-level node.");
  std::shared_ptr<PersistentFPContainer> filled = make(storableFeatures, true);
  if (std::expected<void, FillError> done = fill(*filled); !done)
    return std::unexpected(std::move(done.error()));
  return makeCopy(*filled, isMutable);
}

// ---- Owner

std::shared_ptr<PersistentFPContainerOwner> PersistentFPContainer::owner() const {
  std::lock_guard guard(ownerLock_);
  return owner_.lock();
}

void PersistentFPContainer::setOwner(std::weak_ptr<PersistentFPContainerOwner> owner) {
  std::lock_guard guard(ownerLock_);
  owner_ = std::move(owner);
}

// ---- Definitions

PersistentFPContainer::FeatureSet PersistentFPContainer::definedFeatures() const {
  std::lock_guard guard(storage_.lock());
  return definedFeatures_;
}

bool PersistentFPContainer::featureIsDefined(const Feature& feature) const {
  std::lock_guard guard(storage_.lock());
  return definedFeatures_.contains(feature);
}

bool PersistentFPContainer::isEmpty() const {
  std::lock_guard guard(storage_.lock());
  return definedFeatures_.empty();
}

bool PersistentFPContainer::defineFeature(const Feature& feature) {
  if (!isMutable())
    platform::fatal(fmt::format("Cannot define feature {} in an immutable PersistentFPContainer.",
                                feature.stringValue()));
  const bool added = storage_.withStorage([&](Storage& storage) {
    if (!definedFeatures_.insert(feature).second) return false;
    ensureSlot(storage, feature);
    return true;
  });
  if (added) recordDefinitionChange(feature, true);
  return added;
}

void PersistentFPContainer::setDefined(bool defined, const Feature& feature) {
  if (defined) {
    defineFeature(feature);
    return;
  }
  if (!isMutable())
    platform::fatal(fmt::format("Cannot undefine feature {} in an immutable PersistentFPContainer.",
                                feature.stringValue()));
  const bool removed = storage_.withStorage([&](Storage&) { return definedFeatures_.erase(feature) > 0; });
  if (removed) recordDefinitionChange(feature, false);
}

void PersistentFPContainer::clear() {
  for (const Feature& feature : definedFeatures()) setDefined(false, feature);
}

void PersistentFPContainer::ensureSlot(Storage& storage, const Feature& feature) {
  const FPLevel featureLevel = level(feature);
  if (storage.layout().layoutForLevel(featureLevel).containsFeature(feature)) return;
  const FeaturesByLevel old = layoutFeatures(storage.layout());
  FeaturesByLevel grown = old;
  grown[featureLevel].push_back(feature);
  auto fail = [&](const PconError& error) {
    platform::fatal(fmt::format("Error while adding feature {} to PconMultiLevelStorage: {}.",
                                feature.stringValue(), error.description()));
  };
  PconResult<PconFixtureLayout<Feature>> layout =
      PconFixtureLayout<Feature>::init(grown, storage.numberOfSegments());
  if (!layout) fail(layout.error());
  Buffer buffer = Buffer::make(*layout, true);
  if (PconResult<void> copied = Buffer::copyPayloads(buffer, storage.buffer(), old); !copied)
    fail(copied.error());
  storage.setBuffer(std::move(buffer));
}

// ---- Nodes and payloads

PersistentFPContainer::Node PersistentFPContainer::node(FPCNodeSelector selector) {
  std::shared_ptr<PersistentFPContainer> self = shared_from_this();
  const std::optional<std::uint16_t> segment = selector.segmentIndex();
  if (!segment) return Node(std::move(self), selector);
  const bool mutableContainer = isMutable();
  const std::uint16_t resolved = storage_.withStorage([&](Storage& storage) -> std::uint16_t {
    const std::int64_t count = storage.numberOfSegments();
    if (*segment < count) return *segment;
    if (!mutableContainer) return static_cast<std::uint16_t>(count - 1);
    if (*segment == 0xFFFF) platform::fatal("Cannot grow a PersistentFPContainer to 65536 segments.");
    setSegmentCount(storage, std::int64_t{*segment} + 1);
    return *segment;
  });
  return Node(std::move(self), FPCNodeSelector::segment(resolved));
}

std::vector<PersistentFPContainer::Node> PersistentFPContainer::nodes(const platform::IndexSet& segments) {
  std::vector<Node> result;
  segments.forEach([&](std::uint64_t index) {
    if (index > 0xFFFF) platform::fatal(fmt::format("Segment index {} is out of range.", index));
    result.push_back(node(FPCNodeSelector::segment(static_cast<std::uint16_t>(index))));
    return true;
  });
  return result;
}

bool PersistentFPContainer::acceptPayload(AnyFeaturePayload& payload, const Feature& feature,
                                          FPCNodeSelector selector) {
  std::shared_ptr<PersistentFPContainerOwner> store = owner();
  if (!store) return true;
  std::shared_ptr<const FixtureSpec> spec = store->fixtureSpecForContainer(*this);
  if (!spec) return true;
  const FeatureSpec* featureSpec = spec->featureSpecForFeature(feature);
  if (featureSpec == nullptr) return true;
  // The node the payload is meant for; a mutable container grows to it.
  (void)node(selector);
  if (featureSpec->constrainPayload(payload)) return true;
  platform::Logger::main().debug("Ignoring invalid payload for feature {}.", feature.stringValue());
  return false;
}

// ---- Change handling

void PersistentFPContainer::storageDidChange(const Feature& feature, const ChangeDescriptor& change) {
  std::shared_ptr<PersistentFPContainerOwner> store = owner();
  if (store && !store->disablesUndo()) {
    platform::UndoManager* undoManager = store->undoManager();
    if (undoManager != nullptr && undoManager->isUndoRegistrationEnabled()) {
      bool registers = false;
      {
        std::lock_guard guard(coalescingLock_);
        if (!changedFeaturesDuringUndoCoalescing_) changedFeaturesDuringUndoCoalescing_.emplace();
        registers = changedFeaturesDuringUndoCoalescing_->insert(feature).second;
      }
      if (registers) {
        undoManager->registerUndo(shared_from_this(), [undo = change.undo](PersistentFPContainer& container) {
          container.runPayloadUndo(undo);
        });
        if (!undoManager->isUndoing() && !undoManager->isRedoing())
          undoManager->setActionName(undoActionNameForFeature(feature));
      }
    }
  }
  reportChangedFeature(feature, store);
}

void PersistentFPContainer::reportChangedFeature(const Feature& feature,
                                                 const std::shared_ptr<PersistentFPContainerOwner>& store) {
  // The batch set belongs to the main thread: other threads never look at it.
  if (isMainThread() && changedFeaturesDuringBatchChange_) {
    changedFeaturesDuringBatchChange_->insert(feature);
    return;
  }
  if (store) store->containerFeaturesDidChange(*this, {feature});
}

void PersistentFPContainer::recordDefinitionChange(const Feature& feature, bool defined) {
  std::shared_ptr<PersistentFPContainerOwner> store = owner();
  if (!store) return;
  if (!store->disablesUndo()) {
    if (platform::UndoManager* undoManager = store->undoManager())
      undoManager->registerUndo(shared_from_this(), [feature, defined](PersistentFPContainer& container) {
        container.setDefined(!defined, feature);
      });
  }
  store->containerFeaturesDidChange(*this, {feature});
}

void PersistentFPContainer::runPayloadUndo(const PconMultiLevelStorageUndo<Feature>& undo) {
  storage_.withStorage([&](Storage& storage) {
    // Compaction may have dropped the segment since the change; the dropped
    // segments equalled the last kept one, so growing back restores them.
    if (std::optional<std::uint16_t> segment = undo.selector().segmentIndex();
        segment && *segment >= storage.numberOfSegments())
      setSegmentCount(storage, std::int64_t{*segment} + 1);
    undo(storage);
  });
}

void PersistentFPContainer::beginBatchChange() {
  changedFeaturesDuringBatchChange_.emplace();
}

void PersistentFPContainer::endBatchChange() {
  std::optional<FeatureSet> collected = std::exchange(changedFeaturesDuringBatchChange_, std::nullopt);
  if (!collected) return;
  std::shared_ptr<PersistentFPContainerOwner> store = owner();
  for (const Feature& feature : *collected) reportChangedFeature(feature, store);
}

void PersistentFPContainer::breakUndoCoalescing() {
  std::lock_guard guard(coalescingLock_);
  changedFeaturesDuringUndoCoalescing_.reset();
}

// ---- Maintenance

void PersistentFPContainer::compactStorage() {
  storage_.withStorage([&](Storage& storage) { compactStorageLocked(storage); });
}

void PersistentFPContainer::compactStorageLocked(Storage& storage) {
  const std::int64_t count = storage.numberOfSegments();
  if (count <= 1) return;
  auto segmentsEqual = [&](std::int64_t first, std::int64_t second) {
    const FPCNodeSelector a = FPCNodeSelector::segment(static_cast<std::uint16_t>(first));
    const FPCNodeSelector b = FPCNodeSelector::segment(static_cast<std::uint16_t>(second));
    for (const Feature& feature : definedFeatures_) {
      const bool equal = withPayloadType(feature, [&]<class P>(std::type_identity<P>) {
        PconResult<P> left = storage.payload<P>(feature, a);
        PconResult<P> right = storage.payload<P>(feature, b);
        return left && right && *left == *right;
      });
      if (!equal) return false;
    }
    return true;
  };
  std::int64_t kept = 1;
  for (std::int64_t index = count - 1; index >= 1; --index) {
    if (!segmentsEqual(index - 1, index)) {
      kept = index + 1;
      break;
    }
  }
  if (kept >= count) return;
  setSegmentCount(storage, kept);
  platform::Logger::main().debug("Dropped {} redundant segments.", count - kept);
}

std::int64_t PersistentFPContainer::payloadBufferByteCount() const {
  return storage_.withStorage([](const Storage& storage) { return storage.buffer().byteCount(); });
}

PersistentFPContainer::Buffer PersistentFPContainer::bufferSnapshot() const {
  return storage_.withStorage([](const Storage& storage) { return storage.buffer(); });
}

}  // namespace tarnovel
