#include "FPAggregators/FPAggregator.h"

#include "FPAggregators/FPAggregatorsManager.h"
#include "FPAggregators/FeatureValueSupport.h"
#include "FPStorage/FPAdoption.h"
#include "FixtureSpecs/FPLevel.h"
#include "TarnovelBase/BaseFunctions.h"
#include "platform/defaults/Defaults.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/notify/NotificationCenter.h"
#include "platform/undo/UndoManager.h"

#include <algorithm>
#include <map>

namespace tarnovel {

namespace {

struct ClassState {
  bool areOverridesLocked = false;
  std::shared_ptr<FixtureSelectionKeeperProtocol> fixtureSelectionKeeper;
};

ClassState& classState() {
  static ClassState state;
  return state;
}

std::map<std::string, FPAggregator::Factory, std::less<>>& factories() {
  static std::map<std::string, FPAggregator::Factory, std::less<>> registry;
  return registry;
}

}  // namespace

// Registers this module's aggregator classes (defined with the classes).
void registerBuiltInAggregatorFactories();

// ---- Class level

const void* FPAggregator::classObject() {
  static const char object = 0;
  return &object;
}

std::string FPAggregator::runtimeClassNameForFeature(const Feature& feature) {
  std::string prefix;
  std::int64_t number = 0;
  ZQSplitTrailingNumber(feature.stringValue(), &prefix, &number);
  return "ZQ" + prefix + "Aggregator";
}

const FPAggregator::Factory* FPAggregator::factoryForRuntimeName(std::string_view runtimeName) {
  static const bool registered = (registerBuiltInAggregatorFactories(), true);
  (void)registered;
  auto found = factories().find(runtimeName);
  return found == factories().end() ? nullptr : &found->second;
}

void FPAggregator::registerFactory(std::string runtimeName, Factory factory) {
  factories()[std::move(runtimeName)] = std::move(factory);
}

const std::vector<std::shared_ptr<FPAggregator>>& FPAggregator::allAggregators() {
  return FPAggregatorsManager::shared().allAggregators();
}

bool FPAggregator::areOverridesLocked() {
  return classState().areOverridesLocked;
}
void FPAggregator::setOverridesLocked(bool locked) {
  classState().areOverridesLocked = locked;
}

const std::shared_ptr<FixtureSelectionKeeperProtocol>& FPAggregator::fixtureSelectionKeeper() {
  return classState().fixtureSelectionKeeper;
}

void FPAggregator::setFixtureSelectionKeeper(std::shared_ptr<FixtureSelectionKeeperProtocol> keeper) {
  classState().fixtureSelectionKeeper = std::move(keeper);
}

std::shared_ptr<FPAggregator> FPAggregator::aggregatorForFeature(std::string_view featureString) {
  std::optional<Feature> feature = Feature::initFromString(featureString);
  if (!feature) return nullptr;
  return findAggregator(*feature);
}

std::shared_ptr<FPAggregator> FPAggregator::findAggregator(const Feature& feature) {
  return FPAggregatorsManager::shared().aggregator(feature);
}

void FPAggregator::resetAggregators() {
  FPAggregatorsManager::shared().reset();
}

void FPAggregator::setUpAggregators(const FixtureSpecs& specs, const CreationInfo& info) {
  FPAggregatorsManager::shared().setUp(specs, info);
}

void FPAggregator::setSelectedFixtureRefs(std::vector<FixtureRef> refs) {
  FixtureRefsKeeper::shared().setSelectedFixtureRefs(std::move(refs));
}

// ---- Creation

FPAggregator::FPAggregator(Feature feature, const CreationInfo& info)
    : feature_(std::move(feature)),
      sessionID_(info.sessionID),
      speculator_(info.speculator),
      getOverridesStore_(info.getOverridesStore),
      getDefaultsStore_(info.getDefaultsStore),
      getReferenceValuesStore_(info.getReferenceValuesStore),
      getPreviewStatesStore_(info.getPreviewStatesStore),
      setFixtureFadeDurations_(info.setFixtureFadeDurations) {
  if (!getOverridesStore_ || !getDefaultsStore_ || !getReferenceValuesStore_ || !getPreviewStatesStore_ ||
      !speculator_)
    platform::fatal("An aggregator's creation info lacks a store getter or the speculator.");
  // The manager stores the session's specs before it makes the aggregators,
  // so the name fits the session's fixtures (a single colour wheel has no
  // wheel number).
  if (info.getLocalizedFeatureName)
    displayName_ = info.getLocalizedFeatureName(feature_, FPAggregatorsManager::shared().allFixtureSpecs());
}

std::string FPAggregator::description() const {
  return "[" + std::string(runtimeClassName()) + ": " + zqFeature() + " (session " +
         std::to_string(sessionID_) + ")]";
}

bool FPAggregator::firstEffectIsFanning() const {
  return effects_ && !effects_->empty() && effects_->front()->effectClass() == EffectClass::fanning;
}

FixtureRefSet FPAggregator::selectedRefsWhere(const std::function<bool(const FixtureSpec&)>& test) {
  FixtureRefSet refs;
  for (const FixtureRef& ref : FixtureRefsKeeper::shared().selectedFixtureRefs())
    if (test(*ref.spec)) refs.push_back(ref);
  return refs;
}

std::shared_ptr<PersistentFPContainer> FPAggregator::referenceContainer(const FixtureRef& ref) const {
  std::shared_ptr<PersistentFPStore> store = referenceValuesStore();
  return store ? store->container(ref.fixtureID()) : nullptr;
}

// ---- Reference fixture

std::optional<FixtureRef> FPAggregator::referenceFixtureRef() const {
  if (!referenceFixtureID_) return std::nullopt;
  std::shared_ptr<const FixtureSpec> spec = speculator_(*referenceFixtureID_);
  if (!spec) return std::nullopt;
  std::shared_ptr<PersistentFPStore> overrides = overridesStore();
  std::shared_ptr<PersistentFPContainer> container =
      overrides ? overrides->container(*referenceFixtureID_) : nullptr;
  if (!container) return std::nullopt;
  return FixtureRef{std::move(spec), std::move(container)};
}

void FPAggregator::setReferenceFixture(std::optional<platform::UUID> fixtureID,
                                       std::optional<std::uint16_t> beamIndex) {
  if (fixtureID == referenceFixtureID_ && beamIndex == referenceBeamIndex_) return;
  referenceFixtureID_ = fixtureID;
  referenceBeamIndex_ = beamIndex;
  updateValues();
}

// ---- Summary

void FPAggregator::updateValues() {
  willChange_.notifyObservers(this);
  const FixtureRefSet& supporting = fxWithFeatureSupport();
  supportsFeature_ = !supporting.empty();

  bool anyDefines = false;
  bool anyLacks = false;
  for (const FixtureRef& ref : supporting) {
    (ref.overrides->featureIsDefined(feature_) ? anyDefines : anyLacks) = true;
    if (anyDefines && anyLacks) break;
  }
  definedState_ = anyDefines ? (anyLacks ? -1 : 1) : 0;

  std::vector<std::shared_ptr<Effect>> found;
  std::shared_ptr<PersistentFPStore> overrides = overridesStore();
  const std::shared_ptr<FixtureSelectionKeeperProtocol>& keeper = fixtureSelectionKeeper();
  if (overrides) {
    for (const FixtureRef& ref : selectedFixtureRefsForEffects()) {
      const platform::UUID fixtureID = ref.fixtureID();
      std::optional<platform::IndexSet> beams = keeper ? keeper->selectedBeams(fixtureID) : std::nullopt;
      for (const std::shared_ptr<Effect>& effect : overrides->effects(feature_, fixtureID)) {
        if (beams) {
          EffectExtent::BeamsExtent extent = effect->extent().beamsExtentForFixture(fixtureID);
          if (extent.kind() == EffectExtent::BeamsExtent::Kind::none) continue;
          if (extent.kind() == EffectExtent::BeamsExtent::Kind::specific &&
              !extent.indexes().intersects(*beams))
            continue;
        }
        if (std::ranges::find(found, effect) == found.end()) found.push_back(effect);
      }
    }
  }
  if (found.empty())
    effects_.reset();
  else
    effects_ = std::move(found);

  updateFeatureValues();
  platform::NotificationCenter::defaultCenter().post(
      std::string(aggregatorValuesDidChangeNotification), classObject(),
      platform::UserInfo{{"Feature", platform::PropertyValue(zqFeature())}});
}

std::vector<FixtureRef> FPAggregator::selectedFixtureRefsForEffects() const {
  const std::shared_ptr<FixtureSelectionKeeperProtocol>& keeper = fixtureSelectionKeeper();
  const bool beamsSelected = keeper && keeper->hasSelectedBeams();
  std::vector<FixtureRef> refs;
  for (const FixtureRef& ref : FixtureRefsKeeper::shared().selectedFixtureRefsInPatchingOrder()) {
    if (!ref.spec->featureSpecForFeature(feature_)) continue;
    if (beamsSelected && !keeper->selectedBeams(ref.fixtureID())) continue;
    refs.push_back(ref);
  }
  return refs;
}

std::optional<platform::UUID> FPAggregator::copySourceFixtureID() const {
  if (effects_) {
    std::shared_ptr<PersistentFPStore> overrides = overridesStore();
    if (!overrides) return std::nullopt;
    for (const FixtureRef& ref : selectedFixtureRefsForEffects())
      if (!overrides->effects(feature_, ref.fixtureID()).empty()) return ref.fixtureID();
    return std::nullopt;
  }
  for (const FixtureRef& ref : FixtureRefsKeeper::shared().selectedFixtureRefs())
    if (ref.spec->featureSpecForFeature(feature_)) return ref.fixtureID();
  return std::nullopt;
}

// ---- Defining

void FPAggregator::setDefined(bool defined) {
  const FixtureRefSet& supporting = fxWithFeatureSupport();
  const std::shared_ptr<FixtureSelectionKeeperProtocol>& keeper = fixtureSelectionKeeper();
  const bool onlySelectedBeams =
      defined && supportsSegmentGranularity(feature_) && keeper && keeper->hasSelectedBeams();
  std::shared_ptr<PersistentFPStore> overrides = overridesStore();
  std::vector<platform::UUID> fixtureIDs;
  fixtureIDs.reserve(supporting.size());
  for (const FixtureRef& ref : supporting) {
    const platform::UUID fixtureID = ref.fixtureID();
    fixtureIDs.push_back(fixtureID);
    if (defined) {
      if (onlySelectedBeams) {
        std::optional<platform::IndexSet> beams = keeper->selectedBeams(fixtureID);
        if (!beams || beams->empty()) continue;
      }
      if (ref.overrides->featureIsDefined(feature_)) continue;
      ref.overrides->setDefined(true, feature_);
      if (const FeatureSpec* featureSpec = ref.spec->featureSpecForFeature(feature_)) {
        auto node = ref.overrides->node(FPCNodeSelector::fixture);
        writeNewlyDefinedPayload(*featureSpec, *ref.spec, node);
      }
    } else if (overrides) {
      overrides->clear(feature_, fixtureID);
    }
  }
  if (setFixtureFadeDurations_) setFixtureFadeDurations_(fixtureIDs);
  ensureFeatureConditions();
}

void FPAggregator::ensureFeatureConditions() {
  for (const FixtureRef& ref : fxWithFeatureSupport())
    if (const FeatureSpec* featureSpec = ref.spec->featureSpecForFeature(feature_))
      ensureConditions(*featureSpec, *ref.spec, *ref.overrides);
}

// ---- Copying

void FPAggregator::writeIntoContainer(PersistentFPContainer& container, PersistentFPStore& store) {
  if (!store.isMutable())
    platform::fatal("An aggregator can only write into a container of a mutable store.");
  container.setDefined(true, feature_);
  if (!effects_) return;
  std::optional<platform::UUID> fixtureID = store.fixtureID(container);
  if (!fixtureID) {
    platform::Logger::main().debug("*** WARNING: Could not get fixture ID for container.");
    return;
  }
  std::shared_ptr<PersistentFPStore> overrides = overridesStore();
  if (!overrides) return;
  FPAdoptionFilter filter{.fixtureIDs = std::unordered_set<platform::UUID>{*fixtureID},
                          .features = std::set<Feature>{feature_},
                          .beamIndexes = std::nullopt,
                          .behavior = FPAdoptionBehavior::takeAllFeatures};
  store.adopt(overrides, filter, speculator_);
}

// ---- Relative changes

std::int64_t FPAggregator::changeMode() const {
  return platform::Defaults::standard().integerForKey("ChangeModeFor" + zqFeature());
}

void FPAggregator::setChangeMode(std::int64_t mode) {
  platform::Defaults::standard().setInteger("ChangeModeFor" + zqFeature(), mode);
}

void FPAggregator::beginRelativeChanges() {
  isWithinRelativeChanges_ = true;
  refreshReferenceValues();
}

std::vector<std::any> FPAggregator::defaultFanningStops(std::optional<platform::UUID> /*fixtureID*/) const {
  return {std::any(0.0), std::any(1.0)};
}

void FPAggregator::refreshReferenceValues() {
  std::shared_ptr<PersistentFPStore> reference = referenceValuesStore();
  if (!reference) return;
  platform::UndoManager* undoManager = reference->undoManager();
  if (undoManager) undoManager->disableUndoRegistration();
  for (const auto& [fixtureID, container] : reference->allContainers()) {
    std::shared_ptr<const FixtureSpec> spec = speculator_(fixtureID);
    if (!spec) continue;
    spec->enumerateFeatureSpecs([&](const FeatureSpec& featureSpec, bool&) {
      container->beginBatchChange();
      container->setDefined(true, featureSpec.feature());
      auto node = container->node(FPCNodeSelector::fixture);
      writeNeutralDefaultPayload(featureSpec, *spec, node);
      container->endBatchChange();
    });
  }
  const FPAdoptionFilter filter{.behavior = FPAdoptionBehavior::takeDefinedFeatures};
  if (std::shared_ptr<PersistentFPStore> defaults = defaultsStore())
    reference->adopt(defaults, filter, speculator_);
  if (std::shared_ptr<PersistentFPStore> overrides = overridesStore())
    reference->adopt(overrides, filter, speculator_);
  if (undoManager) undoManager->enableUndoRegistration();
}

}  // namespace tarnovel
