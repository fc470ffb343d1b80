#pragma once

// Small containers and nodes built the way the real node kinds are meant to
// be built on the storages and the node mixins, for the tests:
// - SessionTestContainer: keyed by SessionFeature, its storage behind an
//   unfair lock (like a live fixture state), recording every change report;
// - FeatureTestContainer: keyed by Feature, with the lock type deciding its
//   mutability (like a persistent container) and an optional undo manager
//   that gets one action per feature and node until coalescing is broken
//   (per node, so that undoing a fixture-level write that spread over the
//   segments restores every segment);
// - TreeTestNode: a tree node with its own single-level storage.

#include "FPStorage/BaseFPCNode.h"
#include "FPStorage/CentralizedFPContainer.h"
#include "FPStorage/LockedMultiLevelStorage.h"
#include "FPStorage/PconFixtureLayout.h"
#include "FPStorage/PconLock.h"
#include "FPStorage/PconMultiLevelStorage.h"
#include "FPStorage/PconSingleLevelStorage.h"
#include "platform/undo/UndoManager.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tarnovel::test {

template <PconFeature F>
struct RecordedChange {
  F feature;
  AnyPconStoragePayloadPair payloads;
};

// ---- Keyed by SessionFeature, locked

class SessionTestContainer;

class SessionTestNode final : public CentralizedFPCNodeAccessors<SessionTestNode, SessionFPCNode> {
 public:
  SessionTestNode(std::shared_ptr<SessionTestContainer> container, FPCNodeSelector selector)
      : container_(std::move(container)), selector_(selector) {}

  FPCNodeSelector selector() const { return selector_; }
  SessionTestContainer& container() const { return *container_; }

 private:
  std::shared_ptr<SessionTestContainer> container_;
  FPCNodeSelector selector_;
};

class SessionTestContainer final : public SessionFPContainer,
                                   public std::enable_shared_from_this<SessionTestContainer> {
 public:
  using FeatureKey = SessionFeature;
  using Node = SessionTestNode;

  static std::shared_ptr<SessionTestContainer> make(const PconFixtureLayout<SessionFeature>& layout) {
    return std::make_shared<SessionTestContainer>(layout);
  }
  explicit SessionTestContainer(const PconFixtureLayout<SessionFeature>& layout)
      : storage_(PconMultiLevelStorage<SessionFeature>(
            PconMultiLevelStorageBuffer<SessionFeature>::make(layout, true))) {
    storage_.withStorage([this](PconMultiLevelStorage<SessionFeature>& storage) {
      storage.setOnChange([this](SessionFeature feature,
                                 const PconMultiLevelStorageChangeDescriptor<SessionFeature>& change) {
        changes.push_back({feature, change.payloads});
      });
    });
  }

  Node node(FPCNodeSelector selector) { return Node(shared_from_this(), selector); }

  std::int64_t numberOfSegments() const { return storage_.numberOfSegments(); }
  template <FeaturePayload P>
  PconResult<P> readPayload(const SessionFeature& feature, FPCNodeSelector selector) const {
    return storage_.readPayload<P>(feature, selector);
  }
  template <FeaturePayload P>
  PconResult<void> writePayload(const P& payload, const SessionFeature& feature, FPCNodeSelector selector) {
    return storage_.writePayload(payload, feature, selector);
  }

  bool featureIsDefined(const Feature&, const FixtureSpec&) const override { return false; }
  void setDefined(bool, const Feature&, const FixtureSpec&) override {}
  bool isEmpty() const override { return true; }
  void clear() override {}
  FeatureMask definedFeatures() const override { return 0; }
  void setDefinedFeatures(FeatureMask) override {}

  LockedMultiLevelStorage<SessionFeature, OSAllocatedUnfairLock>& storage() { return storage_; }

  // Written by the change handler, under the container's lock.
  std::vector<RecordedChange<SessionFeature>> changes;

 private:
  LockedMultiLevelStorage<SessionFeature, OSAllocatedUnfairLock> storage_;
};

static_assert(CentralizedFPContainer<SessionTestContainer>);
static_assert(CentralizedFPCNode<SessionTestNode>);
static_assert(BaseFPCNode<SessionTestNode>);
static_assert(SessionFPContainerOf<SessionTestContainer>);

// ---- Keyed by Feature, mutable or not

class FeatureTestContainer;

class FeatureTestNode final : public CentralizedFPCNodeAccessors<FeatureTestNode> {
 public:
  FeatureTestNode(std::shared_ptr<FeatureTestContainer> container, FPCNodeSelector selector)
      : container_(std::move(container)), selector_(selector) {}

  FPCNodeSelector selector() const { return selector_; }
  FeatureTestContainer& container() const { return *container_; }

 private:
  std::shared_ptr<FeatureTestContainer> container_;
  FPCNodeSelector selector_;
};

class FeatureTestContainer final : public FPContainer,
                                   public std::enable_shared_from_this<FeatureTestContainer> {
 public:
  using FeatureKey = Feature;
  using Node = FeatureTestNode;

  // A mutable container (an unfair lock) reports changes and registers undo
  // with `undoManager` when given; an immutable one (PconNoLock) has no
  // change handler.
  FeatureTestContainer(const PconFixtureLayout<Feature>& layout, AnyPconLock lock,
                       platform::UndoManager* undoManager = nullptr)
      : storage_(PconMultiLevelStorage<Feature>(PconMultiLevelStorageBuffer<Feature>::make(layout, true)),
                 std::move(lock)),
        undoManager_(undoManager) {
    if (!isMutable()) return;
    storage_.withStorage([this](PconMultiLevelStorage<Feature>& storage) {
      storage.setOnChange(
          [this](const Feature& feature, const PconMultiLevelStorageChangeDescriptor<Feature>& change) {
            storageDidChange(feature, change);
          });
    });
  }

  bool isMutable() const { return storage_.lock().isMutable(); }
  Node node(FPCNodeSelector selector) { return Node(shared_from_this(), selector); }

  std::int64_t numberOfSegments() const { return storage_.numberOfSegments(); }
  template <FeaturePayload P>
  PconResult<P> readPayload(const Feature& feature, FPCNodeSelector selector) const {
    return storage_.readPayload<P>(feature, selector);
  }
  template <FeaturePayload P>
  PconResult<void> writePayload(const P& payload, const Feature& feature, FPCNodeSelector selector) {
    return storage_.writePayload(payload, feature, selector);
  }

  // Starts a new coalescing period: the next change of each feature registers
  // a new undo action.
  void breakUndoCoalescing() { coalesced_.clear(); }

  bool featureIsDefined(const Feature&, const FixtureSpec&) const override { return false; }
  void setDefined(bool, const Feature&, const FixtureSpec&) override {}
  bool isEmpty() const override { return true; }
  void clear() override {}

  std::vector<RecordedChange<Feature>> changes;

 private:
  // Runs under the container's lock: records, and registers the undo of the
  // first change of each feature at each node in the coalescing period. The undo action
  // runs the storage's undo operation under the lock; its write comes back
  // here and registers the redo.
  void storageDidChange(const Feature& feature,
                        const PconMultiLevelStorageChangeDescriptor<Feature>& change) {
    changes.push_back({feature, change.payloads});
    if (undoManager_ == nullptr || !undoManager_->isUndoRegistrationEnabled()) return;
    if (!coalesced_.insert({feature, change.undo.selector().word()}).second) return;
    std::weak_ptr<FeatureTestContainer> weak = weak_from_this();
    undoManager_->registerUndo(this, [weak, undo = change.undo] {
      if (auto container = weak.lock()) container->storage_.runUndo(undo);
    });
  }

  LockedMultiLevelStorage<Feature, AnyPconLock> storage_;
  platform::UndoManager* undoManager_;
  std::set<std::pair<Feature, std::uint32_t>> coalesced_;
};

static_assert(CentralizedFPContainer<FeatureTestContainer>);
static_assert(BaseFPCNode<FeatureTestNode>);

// ---- A tree node

class TreeTestNode final : public TreeFPCNodeAccessors<TreeTestNode> {
 public:
  TreeTestNode(FPLevel level, PconSingleLevelStorage<Feature> storage)
      : level_(level), storage_(std::move(storage)) {}

  FPLevel level() const noexcept override { return level_; }
  const PconSingleLevelStorage<Feature>& storage() const { return storage_; }
  PconSingleLevelStorage<Feature>& storage() { return storage_; }

  std::int64_t subcontainerCount() const { return static_cast<std::int64_t>(subcontainers.size()); }
  const std::shared_ptr<TreeTestNode>& subcontainer(std::int64_t index) const {
    return subcontainers[static_cast<std::size_t>(index)];
  }

  std::vector<std::shared_ptr<TreeTestNode>> subcontainers;

 private:
  FPLevel level_;
  PconSingleLevelStorage<Feature> storage_;
};

static_assert(BaseFPCNode<TreeTestNode>);

}  // namespace tarnovel::test
