#pragma once

// The working containers of a mixing session: one IntermediateFPContainer
// per fixture of the output session, keyed by one-byte session features, for
// one mixer source or mixing step; an IntermediateFPStore holds one mixer
// source's containers, found by the fixture's index in the session.
//
//   IntermediateFPStore store(specs, sessionID);
//   IntermediateFPContainer& container = store.containerAtIndex(3);
//   container.node(FPCNodeSelector::segment(1)).setIntensityPayload(IntensityPayload{0.7});
//   container.setDefinedFeatures(mask);                      // the mixer decides what is defined
//   if (auto moved = target.transferFeatures(changed, container); !moved) ...
//
// Rules (callers rely on them):
// - Everything here runs on the mixing queue alone: nothing is locked, no
//   change is reported, nothing is recorded for undo. A container must not
//   be read on another thread while the mixing queue writes it; the live
//   fixture state takes the results over under its own lock.
// - A container is laid out once, from its fixture spec: the features the
//   fixture has, without lamp and command (the mixing never produces those);
//   intensity, colour, pan/tilt and shutter per segment, everything else at
//   the fixture level. It always has at least one segment.
// - Defined features are a feature mask that the mixer sets as it likes; a
//   payload of an undefined but laid-out feature is still stored and read.
// - Node reads and writes are the generic ones (BaseFPCNode.h): a feature the
//   level does not hold reads as its default and is not written.
// - Nodes hold their container: a node made by node() keeps a container that
//   is owned by a std::shared_ptr alive.

#include "FPStorage/BaseFPCNode.h"
#include "FPStorage/CentralizedFPContainer.h"
#include "FPStorage/PconError.h"
#include "FPStorage/PconFixtureLayout.h"
#include "FPStorage/PconMultiLevelStorage.h"
#include "FPStorage/SessionFeature.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/FeaturePayload.h"
#include "TarnovelBase/TarnovelError.h"

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tarnovel {

class FixtureSpec;
class IntermediateFPContainer;
class PersistentFPContainer;

// ---- Grouping a feature mask by level

// The session features of a mask grouped by level, held in place: taking
// payloads over groups a mask on every frame, and this allocates nothing.
// Iterating visits the levels that have features, segment before fixture
// (the order of a FeaturesByLevel map), as {level, features} entries.
class SessionFeaturesByLevel {
 public:
  struct Entry {
    FPLevel first;
    std::span<const SessionFeature> second;
  };
  class Iterator {
   public:
    Iterator(const SessionFeaturesByLevel* owner, int position) : owner_(owner), position_(position) {}
    Entry operator*() const { return owner_->entry(position_); }
    Iterator& operator++() {
      position_ = owner_->nextPosition(position_ + 1);
      return *this;
    }
    friend bool operator==(const Iterator&, const Iterator&) = default;

   private:
    const SessionFeaturesByLevel* owner_;
    int position_;
  };

  void add(FPLevel level, SessionFeature feature) {
    if (level == FPLevel::segment)
      segment_[segmentCount_++] = feature;
    else
      fixture_[fixtureCount_++] = feature;
  }
  // The features of a level, lowest bit first; empty for a level without any.
  std::span<const SessionFeature> features(FPLevel level) const {
    return level == FPLevel::segment ? std::span<const SessionFeature>(segment_.data(), segmentCount_)
                                     : std::span<const SessionFeature>(fixture_.data(), fixtureCount_);
  }
  // The number of levels that have features.
  std::size_t size() const { return (segmentCount_ > 0 ? 1 : 0) + (fixtureCount_ > 0 ? 1 : 0); }
  bool empty() const { return size() == 0; }
  Iterator begin() const { return Iterator(this, nextPosition(0)); }
  Iterator end() const { return Iterator(this, 2); }

 private:
  static constexpr FPLevel kOrder[2] = {FPLevel::segment, FPLevel::fixture};
  int nextPosition(int position) const {
    while (position < 2 && features(kOrder[position]).empty()) ++position;
    return position;
  }
  Entry entry(int position) const { return {kOrder[position], features(kOrder[position])}; }

  std::array<SessionFeature, 64> segment_{};
  std::array<SessionFeature, 64> fixture_{};
  std::size_t segmentCount_ = 0;
  std::size_t fixtureCount_ = 0;
};

// The session features of a mask, lowest bit first, grouped by the level
// that stores them: intensity, colour, pan/tilt and shutter under `segment`,
// every other feature (custom ones, and byte values that name no standard
// feature) under `fixture`. Bits 0 ... 21 give the session feature of that
// byte, bits 24 ... 63 custom features 0 ... 39. A level without features
// has no entry. Bit 22 or 23 names no feature and stops the program.
SessionFeaturesByLevel collectFeaturesFromChangeMask(FeatureMask mask);

// ---- Defined features of containers keyed by session features

// The defined-features rule of containers whose defined features are a
// feature mask (the mixing containers and the live fixture states): a
// feature is defined when its feature spec's mask bit is set; a feature
// without feature spec in `fixtureSpec` is never defined and cannot be.
bool sessionFeatureIsDefined(FeatureMask definedFeatures, const Feature& feature,
                             const FixtureSpec& fixtureSpec);
// Sets or clears the feature's bit; nothing for a feature the spec lacks.
void setSessionFeatureDefined(FeatureMask& definedFeatures, bool defined, const Feature& feature,
                              const FixtureSpec& fixtureSpec);

// ---- Nodes

// The fixture level or one segment of a mixing container. A value: copying
// copies the selector and shares the container.
class IntermediateFPCNode final : public CentralizedFPCNodeAccessors<IntermediateFPCNode, SessionFPCNode> {
 public:
  // `owner` keeps the container alive; it may be null when the caller keeps
  // the container alive itself.
  IntermediateFPCNode(IntermediateFPContainer& container, FPCNodeSelector selector,
                      std::shared_ptr<IntermediateFPContainer> owner = nullptr)
      : owner_(std::move(owner)), container_(&container), selector_(selector) {}

  FPCNodeSelector selector() const { return selector_; }
  IntermediateFPContainer& container() const { return *container_; }

  // The segment nodes that the generic reads and writes visit while this
  // node is in use: they borrow its container, so no reference count moves.
  std::int64_t subcontainerCount() const;
  IntermediateFPCNode subcontainer(std::int64_t index) const;

 private:
  std::shared_ptr<IntermediateFPContainer> owner_;
  IntermediateFPContainer* container_;
  FPCNodeSelector selector_;
};

// ---- Containers

class IntermediateFPContainer final : public SessionFPContainer,
                                      public std::enable_shared_from_this<IntermediateFPContainer> {
 public:
  using FeatureKey = SessionFeature;
  using Node = IntermediateFPCNode;
  using Storage = PconMultiLevelStorage<SessionFeature>;

  // A fresh container for the fixture: laid out from the spec without lamp
  // and command, default payloads, nothing defined. A spec without segments
  // stops the program.
  static std::shared_ptr<IntermediateFPContainer> makeForFixtureSpec(const FixtureSpec& fixtureSpec);
  explicit IntermediateFPContainer(const FixtureSpec& fixtureSpec);

  // A container holding the payloads of a stored container keyed by Feature
  // (a preset's), for the fixture's current spec. `storedBuffer` and
  // `storedDefinedFeatures` must be read together, under the stored
  // container's lock, which the caller holds for this call. The layouts are
  // re-keyed through the spec (custom features the spec lacks are dropped),
  // the fixture block and the common segments copied, and further segments
  // of the spec copied from the stored last one; defined are the stored
  // defined features that the spec has.
  static std::shared_ptr<IntermediateFPContainer> makeFromStoredPayloads(
      const PconMultiLevelStorageBuffer<Feature>& storedBuffer,
      std::span<const Feature> storedDefinedFeatures, const FixtureSpec& fixtureSpec);
  // The same from a persistent container (a preset's), read under its lock.
  static std::shared_ptr<IntermediateFPContainer> makeFromPersistentContainer(
      const PersistentFPContainer& persistentContainer, const FixtureSpec& fixtureSpec);

  IntermediateFPContainer(const IntermediateFPContainer&) = delete;
  IntermediateFPContainer& operator=(const IntermediateFPContainer&) = delete;

  // The node of a level; a segment index at or beyond numberOfSegments()
  // stops the program. Keeps the container alive when a std::shared_ptr
  // owns it.
  IntermediateFPCNode node(FPCNodeSelector selector);

  // Copies the payloads of the features of `mask` that `source` defines from
  // `source` into this container (slot by slot, every common segment), and
  // adds all of `source`'s defined features to this container's. Nothing
  // happens when `mask` and `source`'s defined features have nothing in
  // common. A feature that either layout lacks fails with
  // internalInconsistency; features copied before it keep their new values.
  std::expected<void, TarnovelError> transferFeatures(FeatureMask mask,
                                                      const IntermediateFPContainer& source);

  // Takes every payload of `source` over in one copy when both containers
  // lay the fixture out alike; false, with nothing copied, when they do not.
  // Defined features are left to the caller.
  bool copyAllPayloadsFrom(const IntermediateFPContainer& source);
  // The features that have a slot in the layout, as a feature mask.
  FeatureMask slotFeatures() const { return slotFeatures_; }

  // Defines the features of the mask; a feature that the layout lacks is
  // added to it first (at its level, with its default payload), keeping
  // every stored payload.
  void defineFeaturesFromMask(FeatureMask mask);

  // ---- FPContainer, SessionFPContainer

  bool featureIsDefined(const Feature& feature, const FixtureSpec& fixtureSpec) const override;
  void setDefined(bool defined, const Feature& feature, const FixtureSpec& fixtureSpec) override;
  bool isEmpty() const override { return definedFeatures_ == 0; }
  // Undefines every feature; payloads stay.
  void clear() override { definedFeatures_ = 0; }
  FeatureMask definedFeatures() const override { return definedFeatures_; }
  void setDefinedFeatures(FeatureMask features) override { definedFeatures_ = features; }

  // ---- The central payload access (no lock, no change report)

  std::int64_t numberOfSegments() const { return numberOfSegments_; }
  template <FeaturePayload P>
  PconResult<P> readPayload(const SessionFeature& feature, FPCNodeSelector selector) const {
    return storage_.payload<P>(feature, selector);
  }
  template <FeaturePayload P>
  PconResult<void> writePayload(const P& payload, const SessionFeature& feature, FPCNodeSelector selector) {
    // Nothing observes a mixing container: a comparison with the stored
    // payload would cost more than the store (and would keep a stale value
    // that only compares equal).
    return storage_.storeUnobservedPayload(payload, feature, selector);
  }

  // The bytes of a payload's slot, none when the layout lacks the feature or
  // the segment: the mixer reads and writes through them on every frame.
  template <FeaturePayload P>
  const std::byte* payloadSlot(const SessionFeature& feature, FPCNodeSelector selector) const {
    return storage_.payloadSlot<P>(feature, selector);
  }
  template <FeaturePayload P>
  std::byte* mutablePayloadSlot(const SessionFeature& feature, FPCNodeSelector selector) {
    return storage_.mutablePayloadSlot<P>(feature, selector);
  }

  // The storage, for taking the payloads over (FixtureState) and for tests.
  const Storage& storage() const { return storage_; }

 private:
  IntermediateFPContainer(Storage storage, FeatureMask definedFeatures, std::int64_t numberOfSegments);
  template <class Features>
  static std::shared_ptr<IntermediateFPContainer> makeFromStored(
      const PconMultiLevelStorageBuffer<Feature>& storedBuffer, const Features& storedDefinedFeatures,
      const FixtureSpec& fixtureSpec);

  FeatureMask definedFeatures_ = 0;
  Storage storage_;
  std::int64_t numberOfSegments_;
  FeatureMask slotFeatures_ = 0;
  // A layout found equal to this container's. It shares the node layouts of
  // the source it came from, so the same source compares by identity from
  // then on; cleared when this container's layout changes.
  std::optional<PconFixtureLayout<SessionFeature>> knownAlikeLayout_;
};

static_assert(CentralizedFPContainer<IntermediateFPContainer>);
static_assert(CentralizedFPCNode<IntermediateFPCNode>);
static_assert(BaseFPCNode<IntermediateFPCNode>);
static_assert(SessionFPContainerOf<IntermediateFPContainer>);

inline std::int64_t IntermediateFPCNode::subcontainerCount() const {
  return container_->numberOfSegments();
}

inline IntermediateFPCNode IntermediateFPCNode::subcontainer(std::int64_t index) const {
  return IntermediateFPCNode(*container_, FPCNodeSelector::segment(static_cast<std::uint16_t>(index)));
}

// ---- Stores

// One mixer source's containers for one output session: container i belongs
// to the session's fixture spec i. The containers change, the list does not.
class IntermediateFPStore {
 public:
  // A fresh container for each spec, in order.
  IntermediateFPStore(std::span<const std::shared_ptr<const FixtureSpec>> fixtureSpecs,
                      std::uint64_t sessionID);

  std::uint64_t sessionID() const { return sessionID_; }
  std::size_t count() const { return containers_.size(); }

  // An index outside the store stops the program.
  IntermediateFPContainer& containerAtIndex(std::size_t index) const;
  const std::shared_ptr<IntermediateFPContainer>& sharedContainerAtIndex(std::size_t index) const;

 private:
  std::uint64_t sessionID_;
  std::vector<std::shared_ptr<IntermediateFPContainer>> containers_;
};

}  // namespace tarnovel
