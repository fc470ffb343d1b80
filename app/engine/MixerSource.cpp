#include "app/engine/MixerSource.h"

#include "FixtureSpecs/FixtureSpec.h"
#include "TarnovelBase/CurveValue.h"
#include "app/engine/MixerSourceLocalModifiers.h"
#include "platform/log/Assert.h"
#include "platform/log/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <typeinfo>

namespace tarnovel {

void invalidMixingTreeID(std::int64_t treeID) {
  platform::fatal(fmt::format("Invalid mixing tree id {}: trees are numbered 1 ... 32!", treeID));
}

// ---- DirtyFeaturesTracker

void DirtyFeaturesTracker::reset(std::size_t fixtureCount) {
  dirtyFeatures_.assign(fixtureCount, ~FeatureMask{0});
}

// ---- MixerSource

MixerSource::MixerSource(Priority priority) : priority_(priority) {}

std::shared_ptr<MixerSource> MixerSource::supersource() const {
  std::lock_guard guard(_supersourceAndActiveLock);
  return internalSupersource_.lock();
}

void MixerSource::setSupersource(const std::shared_ptr<MixerSource>& supersource) {
  rememberEffectiveContribution();
  bool active;
  {
    std::lock_guard guard(_supersourceAndActiveLock);
    internalSupersource_ = supersource;
    active = internalActive_;
  }
  notifyContributionChange();
  if (supersource && active) {
    // Switched on before it was attached: it joins the mix at once.
    if (fadeCalc_.startFade(FadePhase::fadingIn, false, 0, 0, 0)) fadeCalc_.noteFadeStarted();
    fadeCurves_ = FadeCurves::defaultFadeIn();
    forgetOpacityPoints();
  }
  if (supersource)
    if (auto session = currentMixingSession()) resetDirtyFeatures(*session);
}

bool MixerSource::isActive() const {
  std::lock_guard guard(_supersourceAndActiveLock);
  return internalActive_;
}

void MixerSource::setPriority(Priority priority) {
  priority_ = priority;
  orderingChanged_ = true;
}

void MixerSource::setUserOpacity(double opacity) {
  if (!std::isfinite(opacity)) {
    platform::Logger::main().error("*** WARNING: The user opacity {} of {} is not a number; it counts as 1.",
                                   opacity, description());
    opacity = 1.0;
  }
  userOpacity_ = opacity;
  userOpacityChanged_ = true;
}

void MixerSource::setUserOpacityFeatures(std::optional<std::unordered_set<Feature>> features) {
  userOpacityFeatures_ = std::move(features);
  userOpacityChanged_ = true;
  forgetOpacityPoints();
}

void MixerSource::forgetOpacityPoints() {
  curveValueCache_.valid = false;
  for (auto& memo : uniformOpacityMemos_) memo.valid = false;
}

void MixerSource::setManualFadeProgress(double progress) {
  manualFadeProgress_ = progress;
  fadeCalc_.setManualProgress(progress);
}

void MixerSource::setActive(bool active, const StateChangeParameters& parameters, double time) {
  if (parameters.priority) setPriority(*parameters.priority);
  bool changed = false, attached = false, wasActive;
  {
    std::lock_guard guard(_supersourceAndActiveLock);
    wasActive = internalActive_;
    if (wasActive != active) {
      internalActive_ = active;
      changed = true;
      attached = internalSupersource_.lock() != nullptr;
    }
  }
  if (changed && attached) startFade(active, parameters.fadeParameters, time);
  if (!wasActive && active) {
    rememberEffectiveContribution();
    isContributing_ = true;
    notifyContributionChange();
  }
}

void MixerSource::startFade(bool active, const FadeParameters& parameters, double time) {
  FadePhase target;
  double start = time, duration = parameters.duration;
  FadeCurves curves;
  if (parameters.isManual) {
    target = active ? FadePhase::fadingInManually : FadePhase::fadingOutManually;
    start = 0;
    duration = 0;
    curves = active ? FadeCurves::defaultFadeIn() : FadeCurves::defaultFadeOut();
  } else {
    target = active ? FadePhase::fadingIn : FadePhase::fadingOut;
    curves = parameters.curves;
  }
  if (fadeCalc_.startFade(target, parameters.cancelFades, start, duration, start))
    fadeCalc_.noteFadeStarted();
  fadeCurves_ = std::move(curves);
  forgetOpacityPoints();
}

void MixerSource::takeOverState(MixerSource& other) {
  bool otherActive = other.isActive();
  priority_ = other.priority_;
  orderingChanged_ = true;
  {
    std::lock_guard guard(_supersourceAndActiveLock);
    internalActive_ = otherActive;
  }
  fadeCalc_ = other.fadeCalc_;
  fadeCurves_ = other.fadeCurves_;
  forgetOpacityPoints();
  rememberEffectiveContribution();
  isContributing_ = other.isContributing_;
  notifyContributionChange();
}

bool MixerSource::isEffectivelyContributing() const {
  if (!isContributing_) return false;
  auto parent = supersource();
  return parent && parent->isEffectivelyContributing();
}

void MixerSource::setClockPaused(bool paused, WallClockTime time) {
  fadeCalc_.setClockPaused(paused, time.time);
  for (const auto& subsource : subsources()) subsource->setClockPaused(paused, time);
}

void MixerSource::resetDirtyFeatures(const MixingSession& session) {
  dirtyFeaturesTracker_.reset(session.allFixtureSpecs().size());
}

void MixerSource::prepareForSession(const MixingSession& session) {
  resetDirtyFeatures(session);
}

std::string MixerSource::description() const {
  return fmt::format("[{}: {}]", typeid(*this).name(), static_cast<const void*>(this));
}

void MixerSource::rememberEffectiveContribution() {
  effectivelyContributingPreviousValue_ = isEffectivelyContributing();
  for (const auto& subsource : subsources()) subsource->rememberEffectiveContribution();
}

void MixerSource::notifyContributionChange() {
  bool now = isEffectivelyContributing();
  for (const auto& subsource : subsources()) subsource->notifyContributionChange();
  if (now == effectivelyContributingPreviousValue_) return;
  if (onContributionChange)
    onContributionChange(now ? ContributionChange::willStartContributing
                             : ContributionChange::didStopContributing);
}

void MixerSource::advanceSequences(const MixingSession& session, double time) {
  if (isEffectivelyContributing() && onAdvanceSequences) onAdvanceSequences(session, WallClockTime(time));
}

std::pair<MixerSourceChangeFlags, MixerSource::FadePhase> MixerSource::advance(const MixingSession&,
                                                                               double time) {
  auto update = fadeCalc_.update(time);
  if (update.opacity) {
    double opacity = *update.opacity;
    if (!std::isfinite(opacity)) {
      platform::Logger::main().error(
          "*** WARNING: The fade opacity {} of {} is not a number; it counts as 1.", opacity, description());
      opacity = 1.0;
    }
    scratchpad_.fadeOpacity = opacity;
    scratchpad_.fadePhase = update.phase;
  }
  MixerSourceChangeFlags flags = update.flags;
  if (userOpacityChanged_) {
    userOpacityChanged_ = false;
    addChange(flags, MixerSourceChange::opacityChanged);
  }
  if (orderingChanged_) {
    orderingChanged_ = false;
    addChange(flags, MixerSourceChange::orderingChanged);
  }
  if (hasChange(flags, MixerSourceChange::opacityChanged)) scratchpad_.opacityChanged.values.fill(true);
  if (update.phase == FadePhase::inactive && hasChange(flags, MixerSourceChange::phaseChanged)) {
    rememberEffectiveContribution();
    isContributing_ = false;
    notifyContributionChange();
  }
  return {flags, update.phase};
}

std::optional<double> MixerSource::opacityOfEveryFeature(const FixtureSpec& spec, FadePhase phase,
                                                         double fadeOpacity) const {
  // Whether the light fades by itself decides nothing for a settled source.
  if (phase == FadePhase::active) return 1;
  if (phase == FadePhase::inactive) return 0;
  if (spec.fadesByItself()) {
    // The light fades by itself: it gets the end value at once.
    return (phase == FadePhase::fadingIn || phase == FadePhase::fadingInManually) ? 1 : 0;
  }
  switch (phase) {
    case FadePhase::fadingIn:
    case FadePhase::fadingOut: {
      // Further items pick curves by fixture and feature.
      if (fadeCurves_.items.size() != 1) return std::nullopt;
      // A pass asks for the same point of the one curve for every fixture.
      double progress = phase == FadePhase::fadingIn ? fadeOpacity : 1 - fadeOpacity;
      if (!curveValueCache_.valid || curveValueCache_.progress != progress)
        curveValueCache_ = {true, progress,
                            std::clamp(curveValueAt(fadeCurves_.items.front().curve, progress), 0.0, 1.0)};
      return curveValueCache_.value;
    }
    default:
      return fadeOpacity;
  }
}

std::optional<double> MixerSource::uniformFeatureOpacity(const FixtureSpec& spec, FadePhase phase,
                                                         double fadeOpacity) const {
  if (userOpacity_ != 1.0 && userOpacityFeatures_) return std::nullopt;
  std::optional<double> value = opacityOfEveryFeature(spec, phase, fadeOpacity);
  if (value && userOpacity_ != 1.0) *value *= userOpacity_;
  return value;
}

double MixerSource::featureOpacity(const FixtureSpec& spec, std::uint8_t featureIndex, FadePhase phase,
                                   double fadeOpacity) const {
  double value;
  if (std::optional<double> shared = opacityOfEveryFeature(spec, phase, fadeOpacity)) {
    value = *shared;
  } else {
    auto fixtureID = spec.fixtureID();
    if (!fixtureID)
      platform::fatal(fmt::format("Fixture spec {} has no fixture identifier!", spec.description()));
    const Feature* feature = spec.featureForFeatureBit(featureIndex);
    if (!feature)
      platform::fatal(
          fmt::format("Feature index {} of {} has no feature!", featureIndex, spec.description()));
    double progress = phase == FadePhase::fadingIn ? fadeOpacity : 1 - fadeOpacity;
    value = std::clamp(curveValueAt(fadeCurves_.curveFor(*fixtureID, *feature), progress), 0.0, 1.0);
  }
  if (userOpacity_ != 1.0) {
    if (!userOpacityFeatures_) {
      value *= userOpacity_;
    } else if (const Feature* feature = spec.featureForFeatureBit(featureIndex);
               feature && userOpacityFeatures_->contains(*feature)) {
      value *= userOpacity_;
    }
  }
  return value;
}

double MixerSourceOpacitySnapshot::calculatedFeatureOpacity(std::uint8_t featureIndex) const {
  return source->featureOpacity(*fixtureSpec, featureIndex, static_cast<MixerSourceFadePhase>(phase),
                                fadeOpacity);
}

MixerInput MixerSource::mixerInput(const FixtureSpec& spec, const MixerContext& context) {
  MixerInput input;
  input.opacityChanged = scratchpad_.opacityChanged[context.mixingTree->id];
  input.hasOpacityCalculator = true;
  input.opacityCalculator = {this, &spec, static_cast<std::uint8_t>(scratchpad_.fadePhase),
                             scratchpad_.fadeOpacity, userOpacity_};
  if (scratchpad_.fadePhase == FadePhase::active && userOpacity_ == 1.0) {
    // The common case, without a call.
    input.opacityCalculator.isUniform = true;
    input.opacityCalculator.uniformOpacity = 1;
  } else {
    // Every fixture of a pass asks the same question; the answer depends on
    // the fixture only through whether the light fades by itself.
    const FadePhase phase = scratchpad_.fadePhase;
    const double fadeOpacity = scratchpad_.fadeOpacity;
    const bool selfFading =
        phase != FadePhase::active && phase != FadePhase::inactive && spec.fadesByItself();
    UniformOpacityMemo& memo = uniformOpacityMemos_[selfFading ? 1 : 0];
    if (!memo.valid || memo.phase != phase || memo.fadeOpacity != fadeOpacity ||
        memo.userOpacity != userOpacity_)
      memo = {true, phase, fadeOpacity, userOpacity_, uniformFeatureOpacity(spec, phase, fadeOpacity)};
    if (memo.value) {
      input.opacityCalculator.isUniform = true;
      input.opacityCalculator.uniformOpacity = *memo.value;
    }
  }
  return input;
}

void MixerSource::finishOutput(const MixingTree& tree) {
  for (const auto& spec : tree.fixtureSpecsExcludingDisabled)
    dirtyFeaturesTracker_.clearDirtyFeatures(spec->index());
  scratchpad_.opacityChanged[tree.id] = false;
}

double MixerSource::effectiveModifierValue(Modifier modifier) const {
  const auto& spec = MetaModifierSpec::forModifier(modifier);
  auto parent = supersource();
  double inherited = parent ? parent->effectiveModifierValue(modifier) : spec.neutralValue;
  auto* local = localModifiers();
  if (!local) return inherited;
  return spec.combineValues(inherited, local->value(modifier).value_or(spec.neutralValue));
}

void MixerSource::propagateModifierChange(Modifier modifier, double time) {
  for (const auto& subsource : subsources()) subsource->propagateModifierChange(modifier, time);
  modifierDidChange(modifier, time);
  if (onEffectiveModifiersChanged) onEffectiveModifiersChanged(modifier, WallClockTime(time));
}

}  // namespace tarnovel
