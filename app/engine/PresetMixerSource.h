#pragma once

// The leaf that plays one preset: for every fixture the preset stores
// payloads for, the mixer gets a container with those payloads and the
// output of the preset's running effects on top, with the features the
// preset defines, those changed since the last frame and those effects drive
// relatively. Defined-feature masks of a preset that is not being edited are
// computed once per fixture; the containers are kept per fixture and rebuilt
// only when the preset's payloads for it changed, so a steady frame
// allocates nothing.
//
//   auto source = std::make_shared<PresetMixerSource>(preset);    // priority (0, 0)
//   source->presetDidChange(PresetChange::everything());           // on the mixing queue
//
// The preset's run state (the effect editors' way to move and pause the
// effects) reaches the runners through this source; every runner the source
// makes or copies reports its base times to that run state.
//
// Threads: the mixing queue only, apart from setRunState, which the
// controller calls once before the source is mixed.

#include "FPStorage/MixingSessionStore.h"
#include "app/engine/EffectRunnerFactory.h"
#include "app/engine/MixerSource.h"
#include "app/playback/PresetRunState.h"

#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace tarnovel {

class Effect;
class PersistentFPStore;
class PresetInterface;

struct PresetChange {
  enum class Kind : std::uint8_t { everything, effects, feature };
  Kind kind = Kind::everything;
  // For a feature change: the fixture's spec (none when it has none now).
  std::shared_ptr<const FixtureSpec> fixtureSpec;
  std::optional<Feature> feature;

  static PresetChange everything() { return {}; }
  static PresetChange effects() { return {Kind::effects, nullptr, std::nullopt}; }
  static PresetChange featureOf(std::shared_ptr<const FixtureSpec> spec, Feature feature) {
    return {Kind::feature, std::move(spec), std::move(feature)};
  }
};

class PresetMixerSource final : public MixerSource, public RunStateMixerSource {
 public:
  explicit PresetMixerSource(std::weak_ptr<PresetInterface> preset, Priority priority = {0, 0});
  ~PresetMixerSource() override;

  void presetDidChange(const PresetChange& change);

  void setActive(bool active, const StateChangeParameters& parameters, double time) override;
  void takeOverState(MixerSource& other) override;
  void modifierDidChange(Modifier modifier, double time) override;
  void prepareForSession(const MixingSession& session) override;
  std::string description() const override;
  void prepareOutput(const MixingTree& tree, const MixerContext& context) override;
  MixerInput mixerInput(const FixtureSpec& spec, const MixerContext& context) override;
  void finishOutput(const MixingTree& tree) override;

  // The effect's runner, made when missing; none when the effect cannot run here.
  std::shared_ptr<EffectRunner> runner(const std::shared_ptr<Effect>& effect,
                                       std::optional<std::uint64_t> sessionID, double time);
  std::size_t runnerCount() const { return runnersOrderedByFeature_.size(); }
  // Every runner's clock, in feature order (freezing the output).
  void setEffectClocksPaused(bool paused, double time);
  // Drops this source's runners for copies of the other source's, which go
  // on in phase; each under the effect `mapping` gives for its effect (its
  // own when none, or when there is no mapping).
  void takeOverEffectRunners(
      const PresetMixerSource& other, std::optional<std::uint64_t> sessionID,
      const std::map<std::shared_ptr<Effect>, std::shared_ptr<Effect>>* mapping = nullptr);
  // The run state the runners report to (held weakly; the controller owns it).
  void setRunState(const std::shared_ptr<PresetRunState>& runState) { runState_ = runState; }
  std::shared_ptr<PresetRunState> runState() const { return runState_.lock(); }
  // The run state's requests. A runner is made only for an effect of the
  // preset, and only in the session that is current.
  std::shared_ptr<RunStateEffectRunner> effectRunner(const std::shared_ptr<const Effect>& effect,
                                                     const platform::UUID& sessionID, bool create) override;
  void markFeatureDirty(std::int64_t fixtureIndex, const Feature& feature) override;

  // The defined features of an immutable store's container for the fixture,
  // cached per store and fixture; none for a store being edited.
  std::optional<FeatureMask> definitions(const FixtureSpec& spec, const PersistentFPStore& store);

 private:
  void attach(EffectRunner& runner);
  void detach(EffectRunner& runner);
  void dropRunners(bool keep, std::optional<std::uint64_t> sessionID);
  void rebuildOrder();
  FeatureMask definedFeaturesOf(const FixtureSpec& spec, const PersistentFPStore& store) const;

  std::weak_ptr<PresetInterface> preset_;
  std::weak_ptr<PresetRunState> runState_;
  std::map<std::shared_ptr<Effect>, std::shared_ptr<EffectRunner>> runnersByEffect_;
  std::vector<std::shared_ptr<EffectRunner>> runnersOrderedByFeature_;
  std::unordered_set<const Effect*> unsupported_;
  const PersistentFPStore* cacheStore_ = nullptr;
  std::vector<std::optional<FeatureMask>> cache_;
  // The preset's payloads per fixture index, as the mixer reads them.
  std::vector<std::shared_ptr<IntermediateFPContainer>> containers_;
  std::vector<std::shared_ptr<const PersistentFPContainer>> containerSources_;
  bool effectsAreDirty_ = true;
  std::optional<std::uint64_t> sessionID_;
  // The time of the last frame prepared: runners the run state asks for
  // start there.
  double lastFrameTime_ = 0;
};

}  // namespace tarnovel
