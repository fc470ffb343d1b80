#pragma once

// An aggregator is the model behind the property controls of one feature
// (design panes, the stage's feature HUDs, fanning, copying, external
// control). For the fixtures selected on the stage it summarises the
// feature (does any fixture have it, do the overrides define it for all,
// none or some, which effects run on it, and in the subclass its values)
// and it turns the user's edits into payloads in the overrides store,
// absolutely or relatively.
//
//   FPAggregator::setUpAggregators(session.allFixtureSpecs(), creationInfo);   // each reset
//   auto zoom = std::dynamic_pointer_cast<ZoomAggregator>(FPAggregator::findAggregator(Feature::zoom));
//   zoom->applyZoomAngle(25);         // the overrides report back; the summary follows
//
// One aggregator exists per feature of the output session's specs; the
// manager makes them through a registry of factories by runtime name
// ("ZQ" + the feature's name without its wheel digit + "Aggregator"), so
// nothing is made from arbitrary names. Stores are fetched through the
// creation info's closures at every use and never kept.
//
// Decisions callers rely on:
// - Every apply is a silent no-op while areOverridesLocked() is set or
//   effects run on the feature for the selection; setDefined is not guarded.
// - An apply never recomputes the summary itself: the overrides store
//   reports the change through the overrides notifier, and the manager
//   recomputes the feature's aggregator once per main-queue turn.
// - Notifications go to the default centre with classObject() as sender:
//   "aggregatorValuesDidChange" ({"Feature": feature string}) after every
//   updateValues, "aggregatorsDidChange" and
//   "aggregatorsSelectedFixturesDidChange" from the manager.
// - A supporting fixture without a fixture ID never reaches an aggregator
//   (refs without one are not published), so relative changes and undefining
//   always find fixtures by ID.
//
// Main thread only; no locks of its own (the stores guard themselves).

#include "FPAggregators/FixtureRefs.h"
#include "FPStorage/Effect.h"
#include "FPStorage/PersistentFPStore.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/CollectionHelpers.h"
#include "TarnovelBase/Feature.h"
#include "platform/core/UUID.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

class FixtureStatesStore;
class FPAggregator;

// Observers of an aggregator's will-change signal, published at the start
// of every recomputation.
class AggregatorWillChangePublisher : public Observable<const FPAggregator*> {
 public:
  AggregatorWillChangePublisher() = default;
};

class FPAggregator : public std::enable_shared_from_this<FPAggregator> {
 public:
  using FixtureSpecs = std::vector<std::shared_ptr<const FixtureSpec>>;

  // What the output session hands to every aggregator it makes.
  struct CreationInfo {
    std::uint64_t sessionID = 0;
    std::function<std::shared_ptr<PersistentFPStore>()> getOverridesStore;
    std::function<std::shared_ptr<PersistentFPStore>()> getDefaultsStore;
    std::function<std::shared_ptr<PersistentFPStore>()> getReferenceValuesStore;
    std::function<std::shared_ptr<FixtureStatesStore>()> getPreviewStatesStore;
    std::function<std::optional<std::string>(const Feature&, const FixtureSpecs&)> getLocalizedFeatureName;
    std::function<void(const std::vector<platform::UUID>&)> setFixtureFadeDurations;
    PersistentFPStore::Speculator speculator;
  };

  // Makes the aggregator of a standard feature.
  using Factory = std::function<std::shared_ptr<FPAggregator>(const Feature&, const CreationInfo&)>;

  static constexpr std::string_view aggregatorsDidChangeNotification = "aggregatorsDidChange";
  static constexpr std::string_view aggregatorsSelectedFixturesDidChangeNotification =
      "aggregatorsSelectedFixturesDidChange";
  static constexpr std::string_view aggregatorValuesDidChangeNotification = "aggregatorValuesDidChange";

  virtual ~FPAggregator() = default;
  FPAggregator(const FPAggregator&) = delete;
  FPAggregator& operator=(const FPAggregator&) = delete;

  // ---- Class level

  // The sender of the aggregators' notifications.
  static const void* classObject();
  // The runtime name of a standard feature's aggregator class: "ZQ", the
  // feature's name up to its first digit, "Aggregator".
  static std::string runtimeClassNameForFeature(const Feature& feature);
  // The factory registered under a runtime name, or none. The aggregators of
  // this module are registered from the start.
  static const Factory* factoryForRuntimeName(std::string_view runtimeName);
  // Registers (or replaces) the factory of a runtime name; the multi-mode
  // aggregators register themselves this way.
  static void registerFactory(std::string runtimeName, Factory factory);

  static const std::vector<std::shared_ptr<FPAggregator>>& allAggregators();
  static bool areOverridesLocked();
  static void setOverridesLocked(bool locked);
  static const std::shared_ptr<FixtureSelectionKeeperProtocol>& fixtureSelectionKeeper();
  static void setFixtureSelectionKeeper(std::shared_ptr<FixtureSelectionKeeperProtocol> keeper);
  // A standard feature's name or a custom identifier; none for other text
  // or a feature without an aggregator.
  static std::shared_ptr<FPAggregator> aggregatorForFeature(std::string_view featureString);
  static std::shared_ptr<FPAggregator> findAggregator(const Feature& feature);
  static void resetAggregators();
  static void setUpAggregators(const FixtureSpecs& specs, const CreationInfo& info);
  static void setSelectedFixtureRefs(std::vector<FixtureRef> refs);

  // ---- The aggregator

  virtual std::string_view runtimeClassName() const = 0;
  const Feature& feature() const { return feature_; }
  std::string zqFeature() const { return feature_.stringValue(); }
  std::uint64_t sessionID() const { return sessionID_; }
  const std::optional<std::string>& displayName() const { return displayName_; }
  // "[ZQZoomAggregator: Zoom (session 3)]".
  std::string description() const;

  std::shared_ptr<PersistentFPStore> overridesStore() const { return getOverridesStore_(); }
  std::shared_ptr<PersistentFPStore> defaultsStore() const { return getDefaultsStore_(); }
  std::shared_ptr<PersistentFPStore> referenceValuesStore() const { return getReferenceValuesStore_(); }
  std::shared_ptr<FixtureStatesStore> previewStatesStore() const { return getPreviewStatesStore_(); }

  virtual std::optional<std::string> featureSelectionShortcut() const { return std::nullopt; }
  bool supportsFeature() const { return supportsFeature_; }
  void setSupportsFeature(bool value) { supportsFeature_ = value; }
  // 1: every supporting fixture defines the feature in the overrides; 0:
  // none does (or there is none); -1: some do.
  std::int64_t definedState() const { return definedState_; }
  void setDefinedState(std::int64_t value) { definedState_ = value; }
  // The overrides' effects on the feature that reach the selection; none
  // when there are none.
  const std::optional<std::vector<std::shared_ptr<Effect>>>& effects() const { return effects_; }
  std::size_t numberOfEffects() const { return effects_ ? effects_->size() : 0; }
  bool firstEffectIsFanning() const;

  const std::optional<platform::UUID>& referenceFixtureID() const { return referenceFixtureID_; }
  const std::optional<std::uint16_t>& referenceBeamIndex() const { return referenceBeamIndex_; }
  // The reference fixture's spec and overrides container, or none.
  std::optional<FixtureRef> referenceFixtureRef() const;
  // Stores both and recomputes, unless both are unchanged.
  void setReferenceFixture(std::optional<platform::UUID> fixtureID, std::optional<std::uint16_t> beamIndex);

  // Defines the feature for the supporting fixtures (newly defined ones get
  // their spec's initial payload), or undefines it (they leave the extents
  // of the feature's effects too).
  virtual void setDefined(bool defined);

  // Recomputes the set of supporting refs from the keeper.
  virtual void updateFixturesWithFeatureSupport() = 0;
  // Recomputes the summary and posts "aggregatorValuesDidChange".
  void updateValues();
  // Writes the aggregator's state into a container of another (mutable) store.
  virtual void writeIntoContainer(PersistentFPContainer& container, PersistentFPStore& store);
  void ensureFeatureConditions();
  // The selected refs whose spec has the feature.
  virtual const FixtureRefSet& fxWithFeatureSupport() const = 0;
  std::vector<FixtureRef> selectedFixtureRefsForEffects() const;
  std::optional<platform::UUID> copySourceFixtureID() const;

  virtual bool supportsRelativeChanges() const { return false; }
  // The user default "ChangeModeFor<feature>": 1 relative, anything else
  // (a key never written too) absolute; pan/tilt also knows 2.
  std::int64_t changeMode() const;
  void setChangeMode(std::int64_t mode);
  bool isWithinRelativeChanges() const { return isWithinRelativeChanges_; }
  void setWithinRelativeChanges(bool value) { isWithinRelativeChanges_ = value; }
  virtual void beginRelativeChanges();
  void endRelativeChanges() { isWithinRelativeChanges_ = false; }
  // The first and last stop of a new fanning effect (exactly two values).
  virtual std::vector<std::any> defaultFanningStops(std::optional<platform::UUID> fixtureID) const;
  // Refills the reference values store from the spec defaults, the defaults
  // store and the overrides store, without registering undo.
  void refreshReferenceValues();

  AggregatorWillChangePublisher& willChange() { return willChange_; }

 protected:
  FPAggregator(Feature feature, const CreationInfo& info);

  // Recomputes the subclass's summary (called by updateValues).
  virtual void updateFeatureValues() {}

  const PersistentFPStore::Speculator& speculator() const { return speculator_; }
  // Applies are no-ops while this is true.
  bool applyIsBlocked() const { return areOverridesLocked() || effects_.has_value(); }
  // The selection's refs whose spec satisfies the test.
  static FixtureRefSet selectedRefsWhere(const std::function<bool(const FixtureSpec&)>& test);
  // The reference values store's container of a ref's fixture, or none.
  std::shared_ptr<PersistentFPContainer> referenceContainer(const FixtureRef& ref) const;

 private:
  Feature feature_;
  std::uint64_t sessionID_;
  PersistentFPStore::Speculator speculator_;
  std::optional<std::string> displayName_;
  bool supportsFeature_ = false;
  std::int64_t definedState_ = 0;
  std::optional<std::vector<std::shared_ptr<Effect>>> effects_;
  std::optional<platform::UUID> referenceFixtureID_;
  std::optional<std::uint16_t> referenceBeamIndex_;
  bool isWithinRelativeChanges_ = false;
  std::function<std::shared_ptr<PersistentFPStore>()> getOverridesStore_;
  std::function<std::shared_ptr<PersistentFPStore>()> getDefaultsStore_;
  std::function<std::shared_ptr<PersistentFPStore>()> getReferenceValuesStore_;
  std::function<std::shared_ptr<FixtureStatesStore>()> getPreviewStatesStore_;
  std::function<void(const std::vector<platform::UUID>&)> setFixtureFadeDurations_;
  AggregatorWillChangePublisher willChange_;
};

}  // namespace tarnovel
