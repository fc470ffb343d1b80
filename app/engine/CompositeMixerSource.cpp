#include "app/engine/CompositeMixerSource.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "platform/log/Assert.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

namespace tarnovel {

std::shared_ptr<CompositeMixerSource> CompositeMixerSource::make(bool hasLocalModifiers,
                                                                 MixingMode mixingMode,
                                                                 bool considersMergeMode, Priority priority) {
  std::shared_ptr<CompositeMixerSource> source(
      new CompositeMixerSource(hasLocalModifiers, mixingMode, considersMergeMode, priority));
  source->setUp();
  return source;
}

CompositeMixerSource::CompositeMixerSource(bool hasLocalModifiers, MixingMode mixingMode,
                                           bool considersMergeMode, Priority priority)
    : MixerSource(priority) {
  if (hasLocalModifiers) localModifiers_ = std::make_unique<MixerSourceLocalModifiers>();
  mixer_ = std::make_unique<Mixer>(mixingMode, considersMergeMode, localModifiers_.get());
  onFixtureMixed_ = [this](std::int64_t fixtureIndex, FeatureMask features) {
    dirtyFeaturesTracker().markAsDirtyMask(features, fixtureIndex);
  };
}

void CompositeMixerSource::setUp() {
  std::weak_ptr<MixerSource> weak = weak_from_this();
  if (localModifiers_) {
    localModifiersObservanceID_ = localModifiers_->addObserver([weak](const ModifierChangeEvent& event) {
      if (auto self = std::static_pointer_cast<CompositeMixerSource>(weak.lock()))
        self->localModifierDidChange(event);
    });
  }
  mixer_->descriptionCallback = [weak]() -> std::string {
    auto self = weak.lock();
    return self ? self->description() : "?";
  };
  subsourcesChanged_ = true;
}

CompositeMixerSource::~CompositeMixerSource() {
  if (localModifiers_) localModifiers_->removeObserver(localModifiersObservanceID_);
}

void CompositeMixerSource::localModifierDidChange(const ModifierChangeEvent& event) {
  if (event.kind != ModifierChangeEvent::Kind::didChange) return;
  FeatureMask mask = 0;
  for (const Feature& feature : features(event.modifier))
    if (feature.isStandard()) insertBit(mask, feature.standardRawValue());
  if (mask != 0)
    for (auto& flags : modifierChangeFlags_.values) flags.fetch_or(mask);
  propagateModifierChange(event.modifier, event.time.time);
}

std::vector<std::shared_ptr<MixerSource>> CompositeMixerSource::subsources() const {
  std::lock_guard guard(_subsourcesLock);
  return subsources_;
}

void CompositeMixerSource::setSubsources(const std::vector<std::shared_ptr<MixerSource>>& subsources) {
  std::vector<std::shared_ptr<MixerSource>> added, removed;
  {
    std::lock_guard guard(_subsourcesLock);
    for (const auto& source : subsources)
      if (std::find(subsources_.begin(), subsources_.end(), source) == subsources_.end())
        added.push_back(source);
    for (const auto& source : subsources_)
      if (std::find(subsources.begin(), subsources.end(), source) == subsources.end())
        removed.push_back(source);
    subsources_ = subsources;
  }
  auto self = std::static_pointer_cast<MixerSource>(shared_from_this());
  for (const auto& source : added) source->setSupersource(self);
  for (const auto& source : removed) source->setSupersource(nullptr);
  subsourcesChanged_ = true;
}

void CompositeMixerSource::addSubsource(const std::shared_ptr<MixerSource>& source) {
  if (source->supersource())
    platform::fatal(fmt::format("{} already has a supersource; it cannot be added to {}!",
                                source->description(), description()));
  {
    std::lock_guard guard(_subsourcesLock);
    subsources_.push_back(source);
  }
  source->setSupersource(shared_from_this());
  subsourcesChanged_ = true;
}

void CompositeMixerSource::removeSubsource(const std::shared_ptr<MixerSource>& source) {
  if (source->supersource().get() != this)
    platform::fatal(fmt::format("{} is not a subsource of {}!", source->description(), description()));
  source->setSupersource(nullptr);
  {
    std::lock_guard guard(_subsourcesLock);
    auto it = std::find(subsources_.begin(), subsources_.end(), source);
    if (it != subsources_.end()) subsources_.erase(it);
  }
  subsourcesChanged_ = true;
}

void CompositeMixerSource::setActive(bool active, const StateChangeParameters& parameters, double time) {
  if (parameters.panTiltCalculator) mixer_->setPanTiltCalculator(parameters.panTiltCalculator);
  MixerSource::setActive(active, parameters, time);
}

void CompositeMixerSource::takeOverState(MixerSource& other) {
  auto* composite = dynamic_cast<CompositeMixerSource*>(&other);
  if (!composite) platform::fatal(fmt::format("Unexpected parameter {}.", other.description()));
  MixerSource::takeOverState(other);
  mixer_->setPanTiltCalculator(composite->mixer_->panTiltCalculator());
}

void CompositeMixerSource::prepareForSession(const MixingSession& session) {
  resetDirtyFeatures(session);
  outputStore_.reset();
  for (const auto& source : subsources()) source->prepareForSession(session);
}

void CompositeMixerSource::advanceSequences(const MixingSession& session, double time) {
  if (!isEffectivelyContributing()) return;
  {
    std::lock_guard guard(_subsourcesLock);
    sequencesSnapshot_.assign(subsources_.begin(), subsources_.end());
  }
  for (const auto& source : sequencesSnapshot_) source->advanceSequences(session, time);
  sequencesSnapshot_.clear();
  if (isEffectivelyContributing() && onAdvanceSequences) onAdvanceSequences(session, WallClockTime(time));
}

std::pair<MixerSourceChangeFlags, MixerSource::FadePhase> CompositeMixerSource::advance(
    const MixingSession& session, double time) {
  advanceSubsources(session, time);
  return MixerSource::advance(session, time);
}

void CompositeMixerSource::advanceSubsources(const MixingSession& session, double time) {
  bool listChanged = subsourcesChanged_;
  subsourcesChanged_ = false;
  {
    std::lock_guard guard(_subsourcesLock);
    snapshot_.assign(subsources_.begin(), subsources_.end());
  }
  phases_.clear();
  bool reorder = listChanged;
  for (const auto& source : snapshot_) {
    auto [flags, phase] = source->advance(session, time);
    phases_.push_back(phase);
    if (hasChange(flags, MixerSourceChange::orderingChanged) ||
        hasChange(flags, MixerSourceChange::phaseChanged))
      reorder = true;
  }
  if (!reorder) {
    snapshot_.clear();
    return;
  }
  {
    std::lock_guard guard(_subsourcesLock);
    snapshot_.assign(subsources_.begin(), subsources_.end());
  }
  std::vector<std::shared_ptr<MixerSource>> contributing;
  std::size_t count = std::min(snapshot_.size(), phases_.size());
  for (std::size_t i = 0; i < count; ++i)
    if (phases_[i] != FadePhase::inactive) contributing.push_back(snapshot_[i]);
  std::stable_sort(contributing.begin(), contributing.end(), [](const auto& a, const auto& b) {
    return isHigherPriority(a->priority(), b->priority());
  });
  snapshot_.clear();
  mixer_->setContributingSources(std::move(contributing));
}

void CompositeMixerSource::ensureOutputStore(const MixingSession& session) {
  if (!outputStore_) outputStore_ = std::make_unique<MixerOutputStore>(session);
}

void CompositeMixerSource::mixTree(const MixingSession& session, const MixingTree& tree, double time) {
  FeatureMask modifierDirty = modifierChangeFlags_[tree.id].exchange(0);
  ensureOutputStore(session);
  mixer_->mix(session, tree, modifierDirty, *outputStore_, onFixtureMixed_, time);
}

void CompositeMixerSource::prepareOutput(const MixingTree& tree, const MixerContext& context) {
  mixTree(*context.session, tree, context.time);
}

MixerInput CompositeMixerSource::mixerInput(const FixtureSpec& spec, const MixerContext& context) {
  MixerInput input = MixerSource::mixerInput(spec, context);
  ensureOutputStore(*context.session);
  MixerOutput& output = outputStore_->output(spec.index());
  input.featureOpacities = &output.featureOpacities;
  input.container = output.container.get();
  input.definedFeatures = output.container->definedFeatures();
  input.relativeFeatures = output.relativeFeatures;
  input.dirtyFeatures = dirtyFeaturesTracker().dirtyFeatures(spec.index()) & spec.supportedFeaturesMask();
  return input;
}

// ---- Master intensity

MasterIntensityManager::~MasterIntensityManager() {
  endInterval();
}

void MasterIntensityManager::setUserMasterIntensity(double intensity) {
  userMasterIntensity_ = intensity;
  userMasterIntensityChanged_ = true;
}

bool MasterIntensityManager::takeUserMasterIntensityChange() {
  bool changed = userMasterIntensityChanged_;
  userMasterIntensityChanged_ = false;
  return changed;
}

void MasterIntensityManager::setSystemMaster(bool on, bool fading, double time) {
  double duration = fading ? 0.3 : 0;
  if (systemMasterFadeCalculator_.startFade(
          on ? MixerSourceFadePhase::fadingIn : MixerSourceFadePhase::fadingOut, false, time, duration, time))
    systemMasterFadeCalculator_.noteFadeStarted();
  signpostInterval_ = platform::Signposter::uiEvents().beginInterval("system_master_intensity");
}

void MasterIntensityManager::endInterval() {
  if (!signpostInterval_) return;
  platform::Signposter::uiEvents().endInterval(*signpostInterval_);
  signpostInterval_.reset();
}

MasterIntensityManager::Advance MasterIntensityManager::advance(double time) {
  auto update = systemMasterFadeCalculator_.update(time);
  if ((update.phase == MixerSourceFadePhase::inactive || update.phase == MixerSourceFadePhase::active) &&
      hasChange(update.flags, MixerSourceChange::phaseChanged))
    endInterval();
  return {hasChange(update.flags, MixerSourceChange::opacityChanged), update.opacity.value_or(0)};
}

// ---- Document source

DocumentMixerSource::DocumentMixerSource() : CompositeMixerSource(true, MixingMode::layered, false, {0, 0}) {}

std::shared_ptr<DocumentMixerSource> DocumentMixerSource::make() {
  std::shared_ptr<DocumentMixerSource> source(new DocumentMixerSource());
  source->setUp();
  return source;
}

std::pair<MixerSourceChangeFlags, MixerSource::FadePhase> DocumentMixerSource::advance(
    const MixingSession& session, double time) {
  auto master = masterIntensityManager_.advance(time);
  if (master.changed && localModifiers()) localModifiers()->setValue(master.opacity, Modifier::intensity);
  if (masterIntensityManager_.takeUserMasterIntensityChange()) {
    mixer().setUserMasterIntensity(masterIntensityManager_.userMasterIntensity());
    mixer().addChangeFlagToAllTrees(Mixer::userMasterIntensityChanged);
  }
  advanceSubsources(session, time);
  return MixerSource::advance(session, time);
}

}  // namespace tarnovel
