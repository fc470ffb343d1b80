#include "app/engine/PresetMixerSource.h"

#include "FPStorage/Effect.h"
#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/PersistentFPStore.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/PresetInterfaces.h"
#include "app/document/ZQPresetListNode.h"
#include "app/playback/PlaybackOutputSession.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/format.h>

#include <algorithm>

namespace tarnovel {

PresetMixerSource::PresetMixerSource(std::weak_ptr<PresetInterface> preset, Priority priority)
    : MixerSource(priority), preset_(std::move(preset)) {}

PresetMixerSource::~PresetMixerSource() {
  for (const auto& runner : runnersOrderedByFeature_) detach(*runner);
}

void PresetMixerSource::attach(EffectRunner& runner) {
  std::weak_ptr<MixerSource> weak = weak_from_this();
  runner.setGetModifierValue([weak](std::int32_t modifier) {
    auto self = weak.lock();
    auto which = static_cast<Modifier>(modifier);
    return self ? self->effectiveModifierValue(which) : MetaModifierSpec::forModifier(which).neutralValue;
  });
}

void PresetMixerSource::detach(EffectRunner& runner) {
  runner.setGetModifierValue(nullptr);
  for (auto meta : {MetaModifier::speed, MetaModifier::timeOffset, MetaModifier::beatMultiplier})
    runner.enqueueModifierChange(static_cast<std::int32_t>(meta), 0);
}

void PresetMixerSource::rebuildOrder() {
  runnersOrderedByFeature_.clear();
  for (const auto& [effect, runner] : runnersByEffect_) runnersOrderedByFeature_.push_back(runner);
  std::stable_sort(runnersOrderedByFeature_.begin(), runnersOrderedByFeature_.end(),
                   [](const auto& a, const auto& b) {
                     return a->effect()->feature().stringValue() < b->effect()->feature().stringValue();
                   });
}

std::shared_ptr<EffectRunner> PresetMixerSource::runner(const std::shared_ptr<Effect>& effect,
                                                        std::optional<std::uint64_t> sessionID, double time) {
  if (auto found = runnersByEffect_.find(effect); found != runnersByEffect_.end()) return found->second;
  if (unsupported_.contains(effect.get())) return nullptr;
  auto factory = ServiceSlot<EffectRunnerFactory>::current();
  auto made = factory ? factory->makeRunner(effect, sessionID)
                      : std::expected<std::shared_ptr<EffectRunner>, std::string>(
                            std::unexpected(std::string("no effect runtime is installed")));
  if (!made || !*made) {
    // Told once per effect; the preset's stored payloads still play.
    unsupported_.insert(effect.get());
    platform::Logger::main().error("*** WARNING: The effect {} of {} cannot run: {}.", effect->description(),
                                   description(), made ? std::string("no runner") : made.error());
    return nullptr;
  }
  auto created = *made;
  attach(*created);
  for (auto meta : {MetaModifier::speed, MetaModifier::timeOffset, MetaModifier::beatMultiplier})
    created->enqueueModifierChange(static_cast<std::int32_t>(meta), time);
  created->restart(time);
  created->setRunState(runState_.lock());
  runnersByEffect_[effect] = created;
  rebuildOrder();
  return created;
}

void PresetMixerSource::dropRunners(bool keep, std::optional<std::uint64_t> sessionID) {
  auto old = std::move(runnersByEffect_);
  runnersByEffect_.clear();
  for (const auto& [effect, runner] : old) {
    detach(*runner);
    if (!keep) continue;
    auto copy = runner->copyForSession(sessionID);
    attach(*copy);
    copy->setRunState(runState_.lock());
    runnersByEffect_[effect] = copy;
  }
  rebuildOrder();
}

void PresetMixerSource::presetDidChange(const PresetChange& change) {
  switch (change.kind) {
    case PresetChange::Kind::everything:
      dirtyFeaturesTracker().reset(dirtyFeaturesTracker().count());
      effectsAreDirty_ = true;
      unsupported_.clear();
      containerSources_.assign(containerSources_.size(), nullptr);
      dropRunners(false, sessionID_);
      break;
    case PresetChange::Kind::effects:
      effectsAreDirty_ = true;
      break;
    case PresetChange::Kind::feature:
      if (!change.fixtureSpec || !change.feature) break;
      if (auto bit = change.fixtureSpec->featureBitForFeature(*change.feature)) {
        dirtyFeaturesTracker().markAsDirty(*bit, change.fixtureSpec->index());
        auto index = static_cast<std::size_t>(change.fixtureSpec->index());
        if (index < containerSources_.size()) containerSources_[index] = nullptr;
      }
      break;
  }
}

void PresetMixerSource::setActive(bool active, const StateChangeParameters& parameters, double time) {
  if (isActive() == active) return;
  if (active) {
    if (auto preset = preset_.lock()) {
      auto session = currentMixingSession();
      std::optional<std::uint64_t> sessionID;
      if (session) sessionID = session->sessionID();
      for (const auto& effect : preset->fpStore()->effects())
        if (auto running = runner(effect, sessionID, time)) running->restart(time);
    }
  }
  MixerSource::setActive(active, parameters, time);
}

void PresetMixerSource::takeOverState(MixerSource& other) {
  auto* preset = dynamic_cast<PresetMixerSource*>(&other);
  if (!preset) platform::fatal(fmt::format("Unexpected parameter {}.", other.description()));
  MixerSource::takeOverState(other);
  auto session = currentMixingSession();
  if (!isActive() || !session) return;
  takeOverEffectRunners(*preset, session->sessionID());
}

void PresetMixerSource::takeOverEffectRunners(
    const PresetMixerSource& other, std::optional<std::uint64_t> sessionID,
    const std::map<std::shared_ptr<Effect>, std::shared_ptr<Effect>>* mapping) {
  for (const auto& runner : runnersOrderedByFeature_) detach(*runner);
  runnersByEffect_.clear();
  for (const auto& [effect, runner] : other.runnersByEffect_) {
    auto copy = runner->copyForSession(sessionID);
    attach(*copy);
    copy->setRunState(runState_.lock());
    auto key = effect;
    if (mapping)
      if (auto found = mapping->find(effect); found != mapping->end() && found->second) key = found->second;
    runnersByEffect_[key] = copy;
  }
  rebuildOrder();
}

void PresetMixerSource::setEffectClocksPaused(bool paused, double time) {
  for (const auto& runner : runnersOrderedByFeature_) runner->setClockPaused(paused, time);
}

std::shared_ptr<RunStateEffectRunner> PresetMixerSource::effectRunner(
    const std::shared_ptr<const Effect>& effect, const platform::UUID& sessionID, bool create) {
  if (!effect) return nullptr;
  // The request names the session it was made in; once that session has
  // been replaced it no longer reaches the runners of this one.
  auto session = currentMixingSession();
  if (!session) return nullptr;
  auto* playback = dynamic_cast<const PlaybackOutputSession*>(session.get());
  if (auto identifier = playback ? playback->sessionIdentifier() : std::nullopt; identifier != sessionID)
    return nullptr;
  auto key = std::const_pointer_cast<Effect>(effect);
  if (auto found = runnersByEffect_.find(key); found != runnersByEffect_.end())
    return std::dynamic_pointer_cast<RunStateEffectRunner>(found->second);
  if (!create) return nullptr;
  auto preset = preset_.lock();
  if (!preset || !preset->fpStore()) return nullptr;
  const auto& effects = preset->fpStore()->effects();
  if (std::find(effects.begin(), effects.end(), key) == effects.end()) return nullptr;
  return std::dynamic_pointer_cast<RunStateEffectRunner>(runner(key, session->sessionID(), lastFrameTime_));
}

void PresetMixerSource::markFeatureDirty(std::int64_t fixtureIndex, const Feature& feature) {
  auto session = currentMixingSession();
  if (!session || fixtureIndex < 0) return;
  const auto& specs = session->allFixtureSpecs();
  if (static_cast<std::size_t>(fixtureIndex) >= specs.size()) return;
  presetDidChange(PresetChange::featureOf(specs[static_cast<std::size_t>(fixtureIndex)], feature));
}

void PresetMixerSource::modifierDidChange(Modifier modifier, double time) {
  std::optional<MetaModifier> meta;
  if (modifier == Modifier::timeOffset) meta = MetaModifier::timeOffset;
  if (modifier == Modifier::beatMultiplier) meta = MetaModifier::beatMultiplier;
  if (modifier == Modifier::effectSpeed) meta = MetaModifier::speed;
  if (!meta) return;
  for (const auto& runner : runnersOrderedByFeature_)
    runner->enqueueModifierChange(static_cast<std::int32_t>(*meta), time);
}

void PresetMixerSource::prepareForSession(const MixingSession& session) {
  resetDirtyFeatures(session);
  bool keep = isActive();
  dropRunners(keep, session.sessionID());
  sessionID_ = session.sessionID();
  cache_.clear();
  containers_.assign(session.allFixtureSpecs().size(), nullptr);
  containerSources_.assign(session.allFixtureSpecs().size(), nullptr);
  effectsAreDirty_ = true;
}

std::string PresetMixerSource::description() const {
  auto preset = preset_.lock();
  return fmt::format("[{}: {}]", typeid(*this).name(), preset ? preset->node().name() : "(null)");
}

void PresetMixerSource::prepareOutput(const MixingTree& tree, const MixerContext& context) {
  lastFrameTime_ = context.time;
  auto preset = preset_.lock();
  if (effectsAreDirty_ && preset) {
    for (const auto& effect : preset->fpStore()->effects())
      if (!effect->extent().isEmpty()) runner(effect, context.session->sessionID(), context.time);
  }
  for (const auto& running : runnersOrderedByFeature_)
    if (!running->isPaused() && !running->clockIsPaused())
      running->prepare(tree.id, tree.sessionID, context.time);
}

FeatureMask PresetMixerSource::definedFeaturesOf(const FixtureSpec& spec,
                                                 const PersistentFPStore& store) const {
  auto fixtureID = spec.fixtureID();
  if (!fixtureID) platform::fatal(fmt::format("{} has no fixture identifier!", spec.description()));
  auto container = store.container(*fixtureID);
  if (!container) return 0;
  FeatureMask mask = 0;
  spec.enumerateSupportedFeatures([&](const Feature& feature, std::uint8_t bit, bool&) {
    if (container->featureIsDefined(feature)) insertBit(mask, bit);
  });
  return mask;
}

std::optional<FeatureMask> PresetMixerSource::definitions(const FixtureSpec& spec,
                                                          const PersistentFPStore& store) {
  if (store.isMutable()) return std::nullopt;
  if (spec.index() < 0) platform::fatal(fmt::format("Negative fixture index of {}!", spec.description()));
  if (cacheStore_ != &store) {
    cache_.clear();
    cacheStore_ = &store;
  }
  auto index = static_cast<std::size_t>(spec.index());
  if (cache_.size() <= index) cache_.resize(index + 1);
  if (!cache_[index]) cache_[index] = definedFeaturesOf(spec, store);
  return cache_[index];
}

MixerInput PresetMixerSource::mixerInput(const FixtureSpec& spec, const MixerContext& context) {
  MixerInput input = MixerSource::mixerInput(spec, context);
  auto preset = preset_.lock();
  if (!preset) return input;
  auto store = preset->fpStore();
  auto fixtureID = spec.fixtureID();
  if (!store || !fixtureID) return input;
  auto stored = store->container(*fixtureID);
  if (!stored) return input;
  auto index = static_cast<std::size_t>(spec.index());
  if (containers_.size() <= index) {
    containers_.resize(index + 1);
    containerSources_.resize(index + 1);
  }
  FeatureMask dirty = dirtyFeaturesTracker().dirtyFeatures(spec.index());
  bool layered = !runnersOrderedByFeature_.empty();
  // Rebuilt when the stored payloads changed (or effects drew over them last
  // frame); otherwise the kept container is still the preset's look.
  if (!containers_[index] || containerSources_[index] != stored || dirty != 0 || store->isMutable() ||
      layered) {
    containers_[index] = IntermediateFPContainer::makeFromPersistentContainer(*stored, spec);
    containerSources_[index] = stored;
  }
  IntermediateFPContainer& container = *containers_[index];
  FeatureMask relative = 0;
  for (const auto& running : runnersOrderedByFeature_) {
    if (running->isPaused()) continue;
    const auto& effect = running->effect();
    auto bit = spec.featureBitForFeature(effect->feature());
    if (!bit || !containsBit(container.definedFeatures(), *bit)) continue;
    running->applyToFixture(spec, container);
    FeatureMask defined = container.definedFeatures();
    insertBit(defined, *bit);
    container.setDefinedFeatures(defined);
    if (running->needsUpdate()) insertBit(dirty, *bit);
    if (running->appliesRelatively()) insertBit(relative, *bit);
  }
  auto defined = definitions(spec, *store);
  input.definedFeatures = defined ? *defined : definedFeaturesOf(spec, *store);
  input.dirtyFeatures = dirty & spec.supportedFeaturesMask();
  input.relativeFeatures = relative;
  input.container = &container;
  return input;
}

void PresetMixerSource::finishOutput(const MixingTree& tree) {
  MixerSource::finishOutput(tree);
  effectsAreDirty_ = false;
  for (const auto& running : runnersOrderedByFeature_) running->clearNeedsUpdate();
}

}  // namespace tarnovel
