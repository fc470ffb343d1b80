#pragma once

// A node of the mixing tree. Each output controller owns one mixer source;
// a source either produces payloads (preset, calibration and fallback
// sources) or mixes its subsources (composite and document sources). This
// base holds what every node needs to take part in a mix: its priority among
// its siblings, whether it is active and still contributes (a source
// switched off contributes until its fade-out ends), the fade with its
// curves, the user opacity, the per-fixture dirty-feature masks, the link to
// its supersource and the notifications to its controller.
//
//   auto source = std::make_shared<MixerSource>(MixerSourcePriority{50, now});
//   parent->addSubsource(source);                          // the parent's composite
//   source->setActive(true, {.fadeParameters = {.duration = 2}}, now);
//   auto [flags, phase] = source->advance(session, now + 1);   // fadingIn, opacity 0.5
//
// Threads: the supersource link and the active flag sit behind
// `_supersourceAndActiveLock`, held for one read or write and never while
// calling out; everything else belongs to the mixing queue, to which owners
// dispatch their changes. Building an input allocates nothing.

#include "TarnovelBase/Feature.h"
#include "app/engine/FadeCalculator.h"
#include "app/engine/MixerInput.h"
#include "app/engine/MixingSession.h"
#include "app/engine/values/MetaModifier.h"
#include "app/playback/FadeCurves.h"
#include "app/playback/MixerSourceSwitching.h"
#include "app/playback/RunnerMixerSource.h"
#include "platform/dispatch/Locks.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tarnovel {

class FixtureSpec;
class MixerSourceLocalModifiers;
class PanTiltCalculator;
struct MixerContext;

// Higher priority first: the larger primary, then the larger secondary.
inline bool isHigherPriority(const MixerSourcePriority& a, const MixerSourcePriority& b) {
  return a.primary != b.primary ? a.primary > b.primary : a.secondary > b.secondary;
}

enum class ContributionChange : std::uint8_t { willStartContributing, didStopContributing };

// Per fixture index, the features whose payloads changed; bit n is the
// feature with feature index n of that fixture's spec. Indexes outside the
// tracker read as 0 and are ignored when written.
class DirtyFeaturesTracker {
 public:
  void markAsDirty(std::uint8_t featureIndex, std::int64_t fixtureIndex) {
    if (FeatureMask* mask = at(fixtureIndex)) insertBit(*mask, featureIndex);
  }
  void markAsDirtyMask(FeatureMask mask, std::int64_t fixtureIndex) {
    if (FeatureMask* dirty = at(fixtureIndex)) *dirty |= mask;
  }
  FeatureMask dirtyFeatures(std::int64_t fixtureIndex) const {
    if (fixtureIndex < 0 || static_cast<std::size_t>(fixtureIndex) >= dirtyFeatures_.size()) return 0;
    return dirtyFeatures_[static_cast<std::size_t>(fixtureIndex)];
  }
  void clearDirtyFeatures(std::int64_t fixtureIndex) {
    if (FeatureMask* mask = at(fixtureIndex)) *mask = 0;
  }
  // Every feature of every fixture dirty.
  void reset(std::size_t fixtureCount);
  std::size_t count() const { return dirtyFeatures_.size(); }

 private:
  FeatureMask* at(std::int64_t fixtureIndex) {
    if (fixtureIndex < 0 || static_cast<std::size_t>(fixtureIndex) >= dirtyFeatures_.size()) return nullptr;
    return &dirtyFeatures_[static_cast<std::size_t>(fixtureIndex)];
  }

  std::vector<FeatureMask> dirtyFeatures_;
};

class MixerSource : public RunnerMixerSource, public std::enable_shared_from_this<MixerSource> {
 public:
  using Priority = MixerSourcePriority;
  using FadePhase = MixerSourceFadePhase;
  using StateChangeParameters = MixerSourceStateChangeParameters;
  using FadeParameters = MixerSourceFadeParameters;

  explicit MixerSource(Priority priority);
  ~MixerSource() override = default;
  MixerSource(const MixerSource&) = delete;
  MixerSource& operator=(const MixerSource&) = delete;

  std::function<void(Modifier, WallClockTime)> onEffectiveModifiersChanged;
  std::function<void(const MixingSession&, WallClockTime)> onAdvanceSequences;
  std::function<void(ContributionChange)> onContributionChange;

  std::shared_ptr<MixerSource> supersource() const;
  void setSupersource(const std::shared_ptr<MixerSource>& supersource);
  virtual MixerSourceLocalModifiers* localModifiers() const { return nullptr; }

  virtual void setActive(bool active, const StateChangeParameters& parameters, double time);
  virtual void takeOverState(MixerSource& other);
  virtual bool isEffectivelyContributing() const;
  void setClockPaused(bool paused, WallClockTime time) override;
  // Gives a fade under way a new duration as of `time`, keeping its progress.
  void changeFadeDuration(double duration, double time) { fadeCalc_.changeDuration(duration, time); }
  virtual std::vector<std::shared_ptr<MixerSource>> subsources() const { return {}; }
  virtual void modifierDidChange(Modifier, double) {}
  virtual void prepareForSession(const MixingSession& session);
  virtual std::string description() const;

  void rememberEffectiveContribution();
  void notifyContributionChange();
  virtual void advanceSequences(const MixingSession& session, double time);
  virtual std::pair<MixerSourceChangeFlags, FadePhase> advance(const MixingSession& session, double time);
  virtual void prepareOutput(const MixingTree&, const MixerContext&) {}
  virtual MixerInput mixerInput(const FixtureSpec& spec, const MixerContext& context);
  virtual void finishOutput(const MixingTree& tree);

  double effectiveModifierValue(Modifier modifier) const override;
  void propagateModifierChange(Modifier modifier, double time);

  const Priority& priority() const { return priority_; }
  void setPriority(Priority priority);
  bool isContributing() const { return isContributing_; }
  bool isActive() const;
  double userOpacity() const { return userOpacity_; }
  // A value that is not a finite number counts as 1, with a warning.
  void setUserOpacity(double opacity);
  const std::optional<std::unordered_set<Feature>>& userOpacityFeatures() const {
    return userOpacityFeatures_;
  }
  void setUserOpacityFeatures(std::optional<std::unordered_set<Feature>> features);
  double manualFadeProgress() const { return manualFadeProgress_; }
  void setManualFadeProgress(double progress);

  DirtyFeaturesTracker& dirtyFeaturesTracker() { return dirtyFeaturesTracker_; }
  const FadeCurves& fadeCurves() const { return fadeCurves_; }
  const FadeCalculator& fadeCalculator() const { return fadeCalc_; }
  FadePhase scratchpadPhase() const { return scratchpad_.fadePhase; }
  double scratchpadOpacity() const { return scratchpad_.fadeOpacity; }

  // The opacity of a feature (by its index in `spec`) from the source's
  // fade, its curves and the user opacity, as the mixer applies it.
  double featureOpacity(const FixtureSpec& spec, std::uint8_t featureIndex, FadePhase phase,
                        double fadeOpacity) const;
  // The same when it is one value for every feature of the fixture (the
  // common case, which the mixer then asks once per fixture); none when a
  // fade curve or the user opacity picks features.
  std::optional<double> uniformFeatureOpacity(const FixtureSpec& spec, FadePhase phase,
                                              double fadeOpacity) const;

 protected:
  virtual void startFade(bool active, const FadeParameters& parameters, double time);
  // Resets the dirty-features tracker for the session's fixture count.
  void resetDirtyFeatures(const MixingSession& session);

 private:
  // The fade's opacity before the user opacity, when no curve depends on
  // the fixture and feature.
  std::optional<double> opacityOfEveryFeature(const FixtureSpec& spec, FadePhase phase,
                                              double fadeOpacity) const;
  // Clears the remembered curve point and uniform opacities (a new curve or
  // a new choice of features for the user opacity).
  void forgetOpacityPoints();

 private:
  struct OutputScratchpad {
    double fadeOpacity = 1.0;
    FadePhase fadePhase = FadePhase::active;
    MixingTreesVector<bool> opacityChanged;
  };

  Priority priority_;
  bool isContributing_ = false;
  double userOpacity_ = 1.0;
  std::optional<std::unordered_set<Feature>> userOpacityFeatures_;
  double manualFadeProgress_ = 0;
  DirtyFeaturesTracker dirtyFeaturesTracker_;
  FadeCalculator fadeCalc_;
  FadeCurves fadeCurves_ = FadeCurves::defaultFadeIn();
  // The last point asked of a single fade curve; cleared with every new curve.
  struct CurveValueCache {
    bool valid = false;
    double progress = 0;
    double value = 0;
  };
  mutable CurveValueCache curveValueCache_;
  // The uniform opacity of the last input built, for lights that do not
  // fade by themselves [0] and for those that do [1].
  struct UniformOpacityMemo {
    bool valid = false;
    FadePhase phase = FadePhase::active;
    double fadeOpacity = 0;
    double userOpacity = 0;
    std::optional<double> value;
  };
  std::array<UniformOpacityMemo, 2> uniformOpacityMemos_;
  bool effectivelyContributingPreviousValue_ = false;
  std::weak_ptr<MixerSource> internalSupersource_;
  bool internalActive_ = false;
  mutable platform::UnfairLock _supersourceAndActiveLock;
  bool userOpacityChanged_ = false;
  bool orderingChanged_ = false;
  OutputScratchpad scratchpad_;
};

// Built once per pass and handed to every input builder and feature mixer.
struct MixerContext {
  double time = 0;
  const MixingTree* mixingTree = nullptr;
  const MixingSession* session = nullptr;
  std::uint8_t mixingMode = 0;
  bool considersMergeMode = false;
  // Present only when the level's local modifiers hold a value.
  const MixerSourceLocalModifiers* localModifiers = nullptr;
  PanTiltCalculator* panTiltCalculator = nullptr;
  double userMasterIntensity = 1.0;
};

}  // namespace tarnovel
