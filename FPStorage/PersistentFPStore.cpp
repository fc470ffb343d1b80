#include "FPStorage/PersistentFPStore.h"

#include "FPStorage/TemporaryFPStore.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"
#include "platform/undo/UndoManager.h"

#include <fmt/core.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <set>
#include <utility>

namespace tarnovel {

namespace {

std::vector<Feature> withAllStandardFeatures(const PersistentFPContainer::FeatureSet& defined,
                                             bool addStandard) {
  std::set<Feature> features(defined.begin(), defined.end());
  if (addStandard)
    features.insert(Feature::allStandardFeatures().begin(), Feature::allStandardFeatures().end());
  return {features.begin(), features.end()};
}

}  // namespace

// ---- Construction

PersistentFPStore::PersistentFPStore(Private, bool isMutable)
    : lock_(isMutable ? AnyPconLock(OSAllocatedUnfairLock()) : AnyPconLock(PconNoLock())) {}

PersistentFPStore::InverseMap PersistentFPStore::inverse(const Containers& containers) {
  InverseMap inverse;
  for (const auto& [fixtureID, container] : containers)
    if (!inverse.emplace(container.get(), fixtureID).second)
      platform::fatal("A payload container is registered under two fixture IDs.");
  return inverse;
}

std::shared_ptr<PersistentFPStore> PersistentFPStore::make(bool isMutable) {
  return make({}, {}, isMutable);
}

std::shared_ptr<PersistentFPStore> PersistentFPStore::make(Containers containers, Effects effects,
                                                           bool isMutable) {
  auto store = std::make_shared<PersistentFPStore>(Private{}, isMutable);
  store->fixtureIDsByContainer_ = inverse(containers);
  store->containers_ = std::move(containers);
  store->effects_ = std::move(effects);
  if (isMutable) store->takeOwnership();
  return store;
}

void PersistentFPStore::takeOwnership() {
  const std::weak_ptr<PersistentFPContainerOwner> self = weak_from_this();
  for (const auto& [fixtureID, container] : allContainers()) container->setOwner(self);
  for (const std::shared_ptr<Effect>& effect : effects())
    if (auto editable = std::dynamic_pointer_cast<MutableEffect>(effect))
      editable->setGetUndoManager(effectUndoFunction());
}

MutableEffect::GetUndoManager PersistentFPStore::effectUndoFunction() {
  return [weak = weak_from_this()]() -> platform::UndoManager* {
    std::shared_ptr<PersistentFPStore> store = weak.lock();
    return store ? store->enabledUndoManager() : nullptr;
  };
}

std::expected<std::shared_ptr<PersistentFPStore>, PersistentFPContainer::FillError> PersistentFPStore::make(
    const TemporaryFPStore& temporary, bool isMutable) {
  Containers containers;
  for (const auto& [fixtureID, node] : temporary.fpContainersDict()) {
    auto container = makePersistentFPContainer(
        *node, withAllStandardFeatures(node->definedFeatures(), isMutable), isMutable);
    if (!container) return std::unexpected(std::move(container.error()));
    containers.emplace(fixtureID, std::move(*container));
  }
  Effects effects;
  for (const std::shared_ptr<Effect>& effect : temporary.effects())
    effects.push_back(effect->effectWith(isMutable, true));
  return make(std::move(containers), std::move(effects), isMutable);
}

std::shared_ptr<PersistentFPStore> PersistentFPStore::makeFromFixtureStates(
    std::span<const PersistentFPSnapshotSource* const> states, bool isMutable) {
  Containers containers;
  for (const PersistentFPSnapshotSource* state : states) {
    const std::optional<platform::UUID> fixtureID = state->snapshotFixtureSpec().fixtureID();
    if (!fixtureID) platform::fatal("A fixture state without a fixture ID cannot be stored.");
    if (!containers.emplace(*fixtureID, PersistentFPContainer::makeSnapshot(*state, isMutable)).second)
      platform::fatal(fmt::format("Two fixture states share the fixture ID {}.", fixtureID->uuidString()));
  }
  return make(std::move(containers), {}, isMutable);
}

std::shared_ptr<PersistentFPStore> PersistentFPStore::copy(const std::shared_ptr<PersistentFPStore>& source,
                                                           bool isMutable) {
  EffectsMap dropped;
  return copy(source, isMutable, dropped);
}

std::shared_ptr<PersistentFPStore> PersistentFPStore::copy(const std::shared_ptr<PersistentFPStore>& source,
                                                           bool isMutable, EffectsMap& effectsMap) {
  if (!isMutable && !source->isMutable()) return source;
  auto copied = std::make_shared<PersistentFPStore>(Private{}, isMutable);

  // Effects keep the source's order; an effect listed twice is copied once.
  EffectsMap map;
  Effects copiedEffects;
  for (const std::shared_ptr<Effect>& effect : source->effects()) {
    auto [entry, added] = map.emplace(effect, nullptr);
    if (!added) continue;
    entry->second = effect->effectWith(isMutable, true);
    copiedEffects.push_back(entry->second);
  }
  effectsMap = map;

  Containers containers;
  for (const auto& [fixtureID, container] : source->allContainers()) {
    const PersistentFPContainer::FeatureSet defined = container->definedFeatures();
    if (defined.empty()) continue;
    containers.emplace(fixtureID, PersistentFPContainer::makeCopy(
                                      *container, withAllStandardFeatures(defined, isMutable), isMutable));
  }
  {
    std::lock_guard guard(copied->lock_);
    copied->fixtureIDsByContainer_ = inverse(containers);
    copied->containers_ = std::move(containers);
  }
  if (isMutable)
    for (const auto& [fixtureID, container] : copied->allContainers())
      container->setOwner(copied->weak_from_this());
  for (const std::shared_ptr<Effect>& effect : copiedEffects) copied->addEffect(effect);
  return copied;
}

// ---- Connections

PersistentFPStore::GetUndoManager PersistentFPStore::getUndoManager() const {
  std::lock_guard guard(hooksLock_);
  return getUndoManager_;
}
void PersistentFPStore::setGetUndoManager(GetUndoManager getUndoManager) {
  std::lock_guard guard(hooksLock_);
  getUndoManager_ = std::move(getUndoManager);
}
bool PersistentFPStore::disablesUndo() const {
  std::lock_guard guard(hooksLock_);
  return disablesUndo_;
}
void PersistentFPStore::setDisablesUndo(bool disablesUndo) {
  std::lock_guard guard(hooksLock_);
  disablesUndo_ = disablesUndo;
}
PersistentFPStore::ChangeNotifier PersistentFPStore::changeNotifier() const {
  std::lock_guard guard(hooksLock_);
  return changeNotifier_;
}
void PersistentFPStore::setChangeNotifier(ChangeNotifier changeNotifier) {
  std::lock_guard guard(hooksLock_);
  changeNotifier_ = std::move(changeNotifier);
}
PersistentFPStore::Speculator PersistentFPStore::speculator() const {
  std::lock_guard guard(hooksLock_);
  return speculator_;
}
void PersistentFPStore::setSpeculator(Speculator speculator) {
  std::lock_guard guard(hooksLock_);
  speculator_ = std::move(speculator);
}

platform::UndoManager* PersistentFPStore::undoManager() const {
  GetUndoManager get = getUndoManager();
  return get ? get() : nullptr;
}

platform::UndoManager* PersistentFPStore::enabledUndoManager() const {
  return disablesUndo() ? nullptr : undoManager();
}

void PersistentFPStore::notify(const Change& change) const {
  if (ChangeNotifier notifier = changeNotifier()) notifier(change);
}

void PersistentFPStore::requireMutable(const char* operation) const {
  if (!isMutable()) platform::fatal(fmt::format("{} called on an immutable PersistentFPStore.", operation));
}

// ---- Reading

PersistentFPStore::Containers PersistentFPStore::allContainers() const {
  std::lock_guard guard(lock_);
  return containers_;
}

std::shared_ptr<PersistentFPContainer> PersistentFPStore::container(const platform::UUID& fixtureID) const {
  std::lock_guard guard(lock_);
  auto found = containers_.find(fixtureID);
  return found == containers_.end() ? nullptr : found->second;
}

std::optional<platform::UUID> PersistentFPStore::fixtureID(const PersistentFPContainer& container) const {
  std::lock_guard guard(lock_);
  auto found = fixtureIDsByContainer_.find(&container);
  if (found == fixtureIDsByContainer_.end()) return std::nullopt;
  return found->second;
}

PersistentFPStore::Effects PersistentFPStore::effects() const {
  std::lock_guard guard(lock_);
  return effects_;
}

PersistentFPStore::Effects PersistentFPStore::effects(const Feature& feature) const {
  Effects matching;
  for (const std::shared_ptr<Effect>& effect : effects())
    if (effect->feature() == feature) matching.push_back(effect);
  return matching;
}

PersistentFPStore::Effects PersistentFPStore::effects(const Feature& feature,
                                                      const platform::UUID& fixtureID) const {
  Effects matching;
  for (const std::shared_ptr<Effect>& effect : effects())
    if (effect->feature() == feature && effect->extent().includesFixture(fixtureID))
      matching.push_back(effect);
  return matching;
}

bool PersistentFPStore::isEmpty() const {
  for (const auto& [fixtureID, container] : allContainers())
    if (!container->isEmpty()) return false;
  return true;
}

std::int64_t PersistentFPStore::estimatedMemoryFootprint() const {
  // The buffer's allocation: its payload bytes behind a header of 56 bytes.
  constexpr std::int64_t kHeader = 56;
  std::int64_t total = 0;
  for (const auto& [fixtureID, container] : allContainers()) {
    const std::int64_t allocation = container->payloadBufferByteCount() + kHeader;
    const std::int64_t estimate = (allocation - kHeader) / 8 * 8 + 40;
    if (total > std::numeric_limits<std::int64_t>::max() - estimate)
      platform::fatal("Overflow while estimating the memory footprint of a PersistentFPStore.");
    total += estimate;
  }
  return total;
}

std::shared_ptr<const FixtureSpec> PersistentFPStore::fixtureSpecForContainer(
    const PersistentFPContainer& container) const {
  const std::optional<platform::UUID> id = fixtureID(container);
  if (!id) return nullptr;
  Speculator speculate = speculator();
  return speculate ? speculate(*id) : nullptr;
}

// ---- Changing

void PersistentFPStore::setEffects(Effects effects) {
  Effects previous = this->effects();
  if (platform::UndoManager* undo = enabledUndoManager())
    undo->registerUndo(shared_from_this(), [previous = std::move(previous)](PersistentFPStore& store) {
      store.setEffects(previous);
    });
  {
    std::lock_guard guard(lock_);
    effects_ = std::move(effects);
  }
  if (isMutable()) notify(Change::effects());
}

void PersistentFPStore::addEffect(std::shared_ptr<Effect> effect) {
  if (effect->isMutable() != isMutable())
    platform::fatal("An effect of the other mutability cannot be added to a PersistentFPStore.");
  Effects list = effects();
  list.push_back(effect);
  setEffects(std::move(list));
  if (isMutable())
    if (auto editable = std::dynamic_pointer_cast<MutableEffect>(effect))
      editable->setGetUndoManager(effectUndoFunction());
}

void PersistentFPStore::addEffect(std::shared_ptr<MutableEffect> effect, EffectExtent extent) {
  requireMutable("addEffect(_:extent:)");
  addEffect(std::static_pointer_cast<Effect>(effect));
  setExtent(std::move(extent), effect);
}

void PersistentFPStore::setExtent(EffectExtent extent, const std::shared_ptr<MutableEffect>& effect) {
  requireMutable("setExtent(_:for:)");
  const EffectExtent old = effect->extent();
  if (extent == old) return;
  const Feature& feature = effect->feature();
  std::set<platform::UUID> entering;
  std::set<platform::UUID> leaving;
  for (const platform::UUID& id : extent.fixtureIDs())
    if (!old.includesFixture(id)) entering.insert(id);
  for (const platform::UUID& id : old.fixtureIDs())
    if (!extent.includesFixture(id)) leaving.insert(id);
  std::set<platform::UUID> changedSet = entering;
  changedSet.insert(leaving.begin(), leaving.end());
  const std::vector<platform::UUID> changed(changedSet.begin(), changedSet.end());

  for (const platform::UUID& id : entering) {
    std::shared_ptr<PersistentFPContainer> target = container(id);
    if (!target) continue;
    if (!target->isMutable())
      platform::fatal("An immutable payload container in a mutable PersistentFPStore.");
    target->defineFeature(feature);
  }
  if (undoManager() != nullptr) registerReportAction(effect, changed);
  effect->setExtent(extent);
  reportExtentChange(effect, changed);

  for (const platform::UUID& id : leaving) {
    bool stillCovered = false;
    for (const std::shared_ptr<Effect>& other : effects())
      if (other->feature() == feature && other->extent().includesFixture(id)) {
        stillCovered = true;
        break;
      }
    if (stillCovered || old.beamsExtentForFixture(id).kind() != EffectExtent::BeamsExtent::Kind::all)
      continue;
    std::shared_ptr<PersistentFPContainer> target = container(id);
    if (!target) continue;
    if (!target->isMutable())
      platform::fatal("An immutable payload container in a mutable PersistentFPStore.");
    target->setDefined(false, feature);
  }
}

void PersistentFPStore::registerReportAction(const std::shared_ptr<MutableEffect>& effect,
                                             const std::vector<platform::UUID>& fixtures) {
  if (platform::UndoManager* undo = undoManager())
    undo->registerUndo(shared_from_this(), [effect, fixtures](PersistentFPStore& store) {
      store.reportExtentChange(effect, fixtures);
    });
}

void PersistentFPStore::reportExtentChange(const std::shared_ptr<MutableEffect>& effect,
                                           const std::vector<platform::UUID>& fixtures) {
  // The counterpart for the other direction: it only registers the report
  // action again, so that a report follows the effect's own undo or redo.
  if (platform::UndoManager* undo = undoManager())
    undo->registerUndo(shared_from_this(), [effect, fixtures](PersistentFPStore& store) {
      store.registerReportAction(effect, fixtures);
    });
  if (!isMutable()) return;
  ChangeNotifier notifier = changeNotifier();
  if (!notifier) return;
  for (const platform::UUID& id : fixtures) notifier(Change::property(id, effect->feature()));
}

void PersistentFPStore::containerFeaturesDidChange(const PersistentFPContainer& container,
                                                   const std::vector<Feature>& features) {
  ChangeNotifier notifier = changeNotifier();
  if (!notifier) return;
  const std::optional<platform::UUID> id = fixtureID(container);
  if (!id) return;
  for (const Feature& feature : features) notifier(Change::property(*id, feature));
}

void PersistentFPStore::matchFixtures(const FixtureIDs& fixtureIDs) {
  if (!isMutable()) return;
  const std::weak_ptr<PersistentFPContainerOwner> self = weak_from_this();
  {
    std::lock_guard guard(lock_);
    for (auto entry = containers_.begin(); entry != containers_.end();) {
      if (fixtureIDs.contains(entry->first)) {
        ++entry;
        continue;
      }
      entry->second->setOwner({});
      entry = containers_.erase(entry);
    }
    for (const platform::UUID& id : fixtureIDs) {
      if (containers_.contains(id)) continue;
      auto added = PersistentFPContainer::make(Feature::allStandardFeatures(), true);
      added->setOwner(self);
      containers_.emplace(id, std::move(added));
    }
    fixtureIDsByContainer_ = inverse(containers_);
  }
  for (const std::shared_ptr<Effect>& effect : effects()) effect->matchFixtures(fixtureIDs);
}

void PersistentFPStore::clear(const platform::UUID& fixtureID) {
  requireMutable("clear(_:)");
  for (const std::shared_ptr<Effect>& effect : effects()) {
    auto editable = std::dynamic_pointer_cast<MutableEffect>(effect);
    if (!editable) continue;
    EffectExtent extent = editable->extent();
    extent.setBeamsForFixture(EffectExtent::BeamsExtent::none(), fixtureID);
    setExtent(std::move(extent), editable);
  }
  if (std::shared_ptr<PersistentFPContainer> target = container(fixtureID)) target->clear();
}

void PersistentFPStore::clear(const Feature& feature, const platform::UUID& fixtureID) {
  requireMutable("clear(_:fixtureID:)");
  for (const std::shared_ptr<Effect>& effect : effects(feature, fixtureID)) {
    auto editable = std::dynamic_pointer_cast<MutableEffect>(effect);
    if (!editable) continue;
    EffectExtent extent = editable->extent();
    extent.setBeamsForFixture(EffectExtent::BeamsExtent::none(), fixtureID);
    setExtent(std::move(extent), editable);
  }
  if (std::shared_ptr<PersistentFPContainer> target = container(fixtureID))
    target->setDefined(false, feature);
}

void PersistentFPStore::clear() {
  requireMutable("clear()");
  for (const std::shared_ptr<Effect>& effect : effects())
    if (auto editable = std::dynamic_pointer_cast<MutableEffect>(effect)) setExtent(EffectExtent(), editable);
  for (const auto& [fixtureID, target] : allContainers()) target->clear();
}

void PersistentFPStore::exorcizeZombieEffects(const FixtureIDs& fixtureIDs) {
  Effects kept;
  for (const std::shared_ptr<Effect>& effect : effects()) {
    const EffectExtent extent = effect->extent();
    if (std::ranges::any_of(fixtureIDs, [&](const platform::UUID& id) { return extent.includesFixture(id); }))
      kept.push_back(effect);
  }
  const std::size_t count = effects().size();
  if (kept.size() >= count) return;
  platform::Logger::main().debug("Exorcized {} zombie effect(s).", count - kept.size());
  setEffects(std::move(kept));
}

void PersistentFPStore::compactStorage() {
  for (const auto& [fixtureID, target] : allContainers()) target->compactStorage();
}

void PersistentFPStore::breakUndoCoalescing() {
  for (const auto& [fixtureID, target] : allContainers())
    if (target->isMutable()) target->breakUndoCoalescing();
}

}  // namespace tarnovel
