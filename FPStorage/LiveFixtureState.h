#pragma once

// The live payloads of one fixture in one output session (FixtureState), the
// states of all fixtures of a session for one designation
// (FixtureStatesStore), and the nodes through which the feature specs, the
// stage, the aggregators and the lamp and command actions read and write a
// state (FixtureStateNode).
//
//   FixtureStatesStore store(specs, OutputDesignation::output, sessionID);
//   FixtureState& state = store.stateAtIndex(0);
//   state.updateFromContainer(changed, mixingContainer);       // mixing queue
//   FeatureMask due = state.takeFeaturesNeedingUpdate();       // DMX output
//   state.node(FPCNodeSelector::segment(1)).intensityPayload(); // any thread
//   state.activateLamp();                                      // main thread
//   PersistentFPContainer::makeSnapshot(state, true);           // the live look, stored
//
// Rules (callers rely on them):
// - Payloads sit in one multi-level storage behind the state's unfair lock;
//   a payload read or write holds that lock only for the slot's copy (a
//   write that changes something also while it marks the change), so no
//   reader ever sees half a payload. A read allocates nothing and takes that
//   one lock. The layout holds every standard feature, whether the fixture
//   has it or not, and the fixture's custom features; it never changes.
// - Every payload change marks its feature (by mask bit: the standard raw
//   value, or 24 + cfIndex) in the update mask and in the continuous-display
//   mask, each under its own lock, taken after the payload lock and never
//   together; a colour change also raises ChangeFlags::colorChanged. A write
//   of the stored value marks nothing. The update mask starts full.
// - The stage latches the continuous-display mask once per pulse; every
//   reader of that pulse then sees the same latched mask.
// - Lamp and command activity are main-thread affairs, held by one-shot
//   timers on the main queue of the state's scheduler: a temporary lamp
//   stays active 10 s after its last activation, a command its spec's hold
//   time + 0.5 s (1.5 s without a command spec). The flags are read from any
//   thread; a real transition marks the lamp (20) or command (21) feature.
// - Lock order: the payload lock before either mask lock; in adoption the
//   new state's payload lock before the previous state's.
// - Node lookups hand out references to nodes that the state keeps (one per
//   level) and that borrow the state; retainedNode() gives a node that
//   keeps the state alive.

#include "FPStorage/BaseFPCNode.h"
#include "FPStorage/CentralizedFPContainer.h"
#include "FPStorage/LockedMultiLevelStorage.h"
#include "FPStorage/PconError.h"
#include "FPStorage/PconLock.h"
#include "FPStorage/PconMultiLevelStorage.h"
#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/SessionFeature.h"
#include "FixtureSpecs/FPCNode.h"
#include "FixtureSpecs/FPCNodeSelector.h"
#include "TarnovelBase/Atomic.h"
#include "TarnovelBase/AtomicChangeFlags.h"
#include "TarnovelBase/Color.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/FeaturePayload.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "TarnovelBase/TarnovelError.h"
#include "platform/core/UUID.h"
#include "platform/dispatch/Locks.h"

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarnovel {

namespace platform {
class Scheduler;
class TimerSource;
}  // namespace platform

class FixtureSpec;
class FixtureState;
class IntermediateFPContainer;

// ---- Nodes

// The fixture level or one segment of a live fixture state. A value; it
// either borrows the state (the nodes the state keeps and hands out) or
// keeps it alive (retainedNode()).
class FixtureStateNode final
    : public CentralizedFPCNodeAccessors<FixtureStateNode, FixtureStateNodeInterface> {
 public:
  FixtureStateNode(FixtureState& state, FPCNodeSelector selector,
                   std::shared_ptr<FixtureState> owner = nullptr)
      : owner_(std::move(owner)), state_(&state), selector_(selector) {}

  FPCNodeSelector selector() const { return selector_; }
  FixtureState& container() const { return *state_; }

  // The segment nodes the generic reads and writes visit: the state's own.
  std::int64_t subcontainerCount() const;
  const FixtureStateNode& subcontainer(std::int64_t index) const;

  // The colour the node shows: at a segment, its beam group's colour
  // mixture; at the fixture level, the colour and the colour wheels as
  // filters in series (see LiveFixtureState.cpp). White when the fixture
  // has nothing that colours. Allocates nothing.
  Color resultingColor() const;

  // "[FixtureStateNode: segment(2)]".
  std::string description() const;

 private:
  std::shared_ptr<FixtureState> owner_;
  FixtureState* state_;
  FPCNodeSelector selector_;
};

// ---- States

class FixtureState final : public FixtureStateInterface,
                           public PersistentFPSnapshotSource,
                           public std::enable_shared_from_this<FixtureState> {
  struct PassKey {};

 public:
  using FeatureKey = SessionFeature;
  using Node = FixtureStateNode;
  using Storage = PconMultiLevelStorage<SessionFeature>;

  enum class ChangeFlags : std::uint64_t { none = 0, colorChanged = 2 };

  // The mask bits of the lamp and command features.
  static constexpr std::uint8_t lampFeatureBit = 20;
  static constexpr std::uint8_t commandFeatureBit = 21;
  static constexpr std::uint8_t colorFeatureBit = 3;
  // How long a temporary lamp action stays active, and a command without
  // command spec; a command spec's hold time gets this extra.
  static constexpr double lampActivityDuration = 10.0;
  static constexpr double defaultCommandActivityDuration = 1.5;
  static constexpr double commandHoldExtra = 0.5;

  // A state laid out from the spec (every standard feature and the custom
  // ones) with the feature specs' default payloads and the lamp on; nothing
  // marked but the full update mask. Timers run on `scheduler`'s main queue.
  // A spec without segments stops the program.
  static std::shared_ptr<FixtureState> make(OutputDesignation designation,
                                            std::shared_ptr<const FixtureSpec> fixtureSpec,
                                            platform::Scheduler& scheduler);
  static std::shared_ptr<FixtureState> make(OutputDesignation designation,
                                            std::shared_ptr<const FixtureSpec> fixtureSpec);
  FixtureState(PassKey, OutputDesignation designation, std::shared_ptr<const FixtureSpec> fixtureSpec,
               platform::Scheduler& scheduler);
  ~FixtureState() override;
  FixtureState(const FixtureState&) = delete;
  FixtureState& operator=(const FixtureState&) = delete;

  OutputDesignation designation() const { return designation_; }
  const FixtureSpec& fixtureSpec() const { return *fixtureSpec_; }
  const std::shared_ptr<const FixtureSpec>& sharedFixtureSpec() const { return fixtureSpec_; }
  std::uint64_t sessionID() const;
  // The spec's text, a blank and the designation in brackets.
  std::string description() const;

  // ---- Nodes and the central payload access

  // The node of a level, kept by the state; a segment index at or beyond
  // the spec's number of segments stops the program.
  FixtureStateNode& node(FPCNodeSelector selector) override;
  const FixtureStateNode& node(FPCNodeSelector selector) const;
  // The same node, keeping the state alive.
  FixtureStateNode retainedNode(FPCNodeSelector selector);

  std::int64_t numberOfSegments() const { return static_cast<std::int64_t>(nodes_.size()) - 1; }
  template <FeaturePayload P>
  PconResult<P> readPayload(const SessionFeature& feature, FPCNodeSelector selector) const {
    return storage_.readPayload<P>(feature, selector);
  }
  // A change marks the feature before the lock is released.
  template <FeaturePayload P>
  PconResult<void> writePayload(const P& payload, const SessionFeature& feature, FPCNodeSelector selector) {
    return storage_.writePayload(payload, feature, selector);
  }

  // ---- Snapshots (storing the live look as a preset)

  const FixtureSpec& snapshotFixtureSpec() const override { return *fixtureSpec_; }
  // The payload buffer, shared: the state's next write copies it first.
  PconMultiLevelStorageBuffer<SessionFeature> snapshotBuffer() const override;

  // ---- Defined features (FPContainer, SessionFPContainer)

  bool featureIsDefined(const Feature& feature, const FixtureSpec& fixtureSpec) const override;
  void setDefined(bool defined, const Feature& feature, const FixtureSpec& fixtureSpec) override;
  bool isEmpty() const override { return definedFeatures() == 0; }
  // Undefines every feature; payloads stay.
  void clear() override { setDefinedFeatures(0); }
  FeatureMask definedFeatures() const override { return definedFeatures_.load(std::memory_order_relaxed); }
  void setDefinedFeatures(FeatureMask features) override {
    definedFeatures_.store(features, std::memory_order_relaxed);
  }

  // ---- Taking payloads over

  // Copies the payloads of the features of `changed` that the container
  // defines into the state (every common segment), adds all of the
  // container's defined features, and marks the copied features. Nothing
  // happens when the two masks have nothing in common. For a fixture that
  // fades by itself (a Hue light) nothing is copied or marked when every
  // such slot already holds the same bytes. A feature missing from either
  // layout fails with internalInconsistency: nothing is marked, slots copied
  // before it keep their new values.
  std::expected<void, TarnovelError> updateFromContainer(FeatureMask changed,
                                                         const IntermediateFPContainer& container);

  // Takes over the payloads and defined bits of the features this fixture
  // has from the fixture's state of the previous session; marks nothing. A
  // feature the previous layout lacks ends the copying there (logged at
  // debug level); adopting from the state itself does nothing.
  void adoptStateFromPreviousSession(const FixtureState& previous);

  // ---- Masks

  FeatureMask featuresNeedingUpdate() const override;
  FeatureMask takeFeaturesNeedingUpdate() override;
  void markAllFeaturesNeedingUpdate();
  void setFeatureNeedsUpdate(std::uint8_t bit, bool needsUpdate);
  void markAllFeaturesForContinuousDisplay();
  // Moves the continuous-display mask into the latch of this stage pulse.
  void latchFeaturesForStagePulse();
  FeatureMask featuresNeedingDisplayDuringStagePulse() const {
    return featuresNeedingDisplayDuringStagePulse_.load(std::memory_order_acquire);
  }
  bool featureNeedsDisplayDuringStagePulse(std::uint8_t bit) const {
    return containsBit(featuresNeedingDisplayDuringStagePulse(), bit);
  }
  // Marks the feature of the bit in the update and continuous-display masks
  // (and raises colorChanged for colour).
  void markFeatureChanged(std::uint8_t bit);
  // Shares the state's word of change flags.
  const AtomicChangeFlags<ChangeFlags>& changeFlags() const { return changeFlags_; }

  // ---- Fade, lamp and command

  double fixtureFadeDuration() const override { return fixtureFadeDuration_.value(); }
  void setFixtureFadeDuration(double seconds) { fixtureFadeDuration_.setValue(seconds); }

  bool lampIsActive() const override { return lampIsActive_.load(std::memory_order_acquire); }
  bool commandIsActive() const override { return commandIsActive_.load(std::memory_order_acquire); }
  // A change of the flag marks the lamp or command feature.
  void setLampIsActive(bool active);
  void setCommandIsActive(bool active);

  // Main thread. For a fixture whose lamp spec is temporary: the lamp is
  // active until 10 s from now; the caller writes the lamp payload itself.
  // Nothing for any other fixture.
  void activateLamp();
  // Main thread. Writes the command payload at the fixture level and keeps
  // the command active until its hold time + 0.5 s from now (1.5 s without
  // a command spec).
  void activateCommand(const CommandPayload& payload);
  // Cancels both timers; the flags keep their values.
  void cancelTimers();
  // What the timers run when they fire.
  void lampTimerFired();
  void commandTimerFired();

 private:
  void writeDefaultPayloads();
  std::shared_ptr<platform::TimerSource> startActivityTimer(double seconds, void (FixtureState::*fired)());

  const OutputDesignation designation_;
  const std::shared_ptr<const FixtureSpec> fixtureSpec_;
  platform::Scheduler& scheduler_;
  std::atomic<FeatureMask> definedFeatures_{0};
  Atomic<double> fixtureFadeDuration_{0.0};
  std::atomic<bool> lampIsActive_{false};
  std::atomic<bool> commandIsActive_{false};
  LockedMultiLevelStorage<SessionFeature, OSAllocatedUnfairLock> storage_;
  mutable platform::UnfairLock featuresNeedingUpdateLock_;
  FeatureMask featuresNeedingUpdate_ = ~FeatureMask{0};
  mutable platform::UnfairLock featuresNeedingDisplayContinuousLock_;
  FeatureMask featuresNeedingDisplayContinuousMask_ = 0;
  std::atomic<FeatureMask> featuresNeedingDisplayDuringStagePulse_{0};
  AtomicChangeFlags<ChangeFlags> changeFlags_;
  // Main thread only.
  std::shared_ptr<platform::TimerSource> lampTimer_;
  std::shared_ptr<platform::TimerSource> commandTimer_;
  // The fixture level, then segments 0 ... N - 1.
  std::vector<FixtureStateNode> nodes_;
};

static_assert(CentralizedFPContainer<FixtureState>);
static_assert(CentralizedFPCNode<FixtureStateNode>);
static_assert(BaseFPCNode<FixtureStateNode>);
static_assert(SessionFPContainerOf<FixtureState>);

inline std::int64_t FixtureStateNode::subcontainerCount() const {
  return state_->numberOfSegments();
}

inline const FixtureStateNode& FixtureStateNode::subcontainer(std::int64_t index) const {
  return std::as_const(*state_).node(FPCNodeSelector::segment(static_cast<std::uint16_t>(index)));
}

// ---- Stores

// The states of one output session for one designation: state i belongs to
// the session's fixture spec i, and each is found by its fixture's UUID too.
class FixtureStatesStore {
 public:
  // One state per spec, in order. A spec without fixture ID, or two specs of
  // one fixture, stop the program.
  FixtureStatesStore(std::span<const std::shared_ptr<const FixtureSpec>> fixtureSpecs,
                     OutputDesignation designation, std::uint64_t sessionID, platform::Scheduler& scheduler);
  FixtureStatesStore(std::span<const std::shared_ptr<const FixtureSpec>> fixtureSpecs,
                     OutputDesignation designation, std::uint64_t sessionID);

  OutputDesignation designation() const { return designation_; }
  std::uint64_t sessionID() const { return sessionID_; }
  std::size_t count() const { return statesByIndex_.size(); }

  // An index outside the store stops the program.
  FixtureState& stateAtIndex(std::size_t index) const;
  const std::shared_ptr<FixtureState>& sharedStateAtIndex(std::size_t index) const;
  // None for a fixture without state.
  std::shared_ptr<FixtureState> stateForFixtureID(const platform::UUID& fixtureID) const;

  // Sets the fade duration of the listed fixtures that fade by themselves
  // (Hue lights); `label` names the cause in the debug log.
  void setFixtureFadeDuration(std::span<const platform::UUID> fixtureIDs, std::string_view label,
                              double seconds);

 private:
  OutputDesignation designation_;
  std::uint64_t sessionID_;
  std::vector<std::shared_ptr<FixtureState>> statesByIndex_;
  std::unordered_map<platform::UUID, std::shared_ptr<FixtureState>> statesByID_;
};

}  // namespace tarnovel
