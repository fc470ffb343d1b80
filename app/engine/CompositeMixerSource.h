#pragma once

// Inner nodes of the mixing tree. A composite source owns an ordered list of
// subsources and a mixer that blends those still contributing, highest
// priority on top, into its own output store; to its parent it is an
// ordinary source whose input for a fixture is that mixed output. Its own
// modifier values (speed, intensity, hue, ...) reach every source below it.
// The document source is the root of a tree: a composite with the master
// intensities that always counts as contributing.
//
//   auto root = DocumentMixerSource::make();
//   auto cue = CompositeMixerSource::make(true, MixingMode::weightedAverage, true, {50, t});
//   root->addSubsource(cue);
//   cue->addSubsource(presetSource);
//   root->advance(session, t);
//   root->mixTree(session, tree, t);     // then read root->outputStore()
//
// Threads: `_subsourcesLock` guards the list and is never held while a
// subsource is called; the per-tree modifier masks are atomic; everything
// else belongs to the mixing queue.

#include "TarnovelBase/SharedEnumerations.h"
#include "app/engine/FadeCalculator.h"
#include "app/engine/Mixer.h"
#include "app/engine/MixerSource.h"
#include "app/engine/MixerSourceLocalModifiers.h"
#include "platform/log/Signpost.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace tarnovel {

class CompositeMixerSource : public MixerSource {
 public:
  static std::shared_ptr<CompositeMixerSource> make(bool hasLocalModifiers, MixingMode mixingMode,
                                                    bool considersMergeMode, Priority priority);
  ~CompositeMixerSource() override;

  std::vector<std::shared_ptr<MixerSource>> subsources() const override;
  void setSubsources(const std::vector<std::shared_ptr<MixerSource>>& subsources);
  // The source must have no supersource.
  void addSubsource(const std::shared_ptr<MixerSource>& source);
  // The source's supersource must be this composite.
  void removeSubsource(const std::shared_ptr<MixerSource>& source);

  MixerSourceLocalModifiers* localModifiers() const override { return localModifiers_.get(); }
  Mixer& mixer() { return *mixer_; }
  MixerOutputStore* outputStore() { return outputStore_.get(); }

  void setActive(bool active, const StateChangeParameters& parameters, double time) override;
  void takeOverState(MixerSource& other) override;
  void prepareForSession(const MixingSession& session) override;
  void advanceSequences(const MixingSession& session, double time) override;
  std::pair<MixerSourceChangeFlags, FadePhase> advance(const MixingSession& session, double time) override;
  void prepareOutput(const MixingTree& tree, const MixerContext& context) override;
  MixerInput mixerInput(const FixtureSpec& spec, const MixerContext& context) override;

  void advanceSubsources(const MixingSession& session, double time);
  void ensureOutputStore(const MixingSession& session);
  // Mixes one tree into the output store; the pulses call it on a root.
  void mixTree(const MixingSession& session, const MixingTree& tree, double time);

 protected:
  CompositeMixerSource(bool hasLocalModifiers, MixingMode mixingMode, bool considersMergeMode,
                       Priority priority);
  void setUp();

 private:
  void localModifierDidChange(const ModifierChangeEvent& event);

  std::unique_ptr<MixerSourceLocalModifiers> localModifiers_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<MixerOutputStore> outputStore_;
  std::uint64_t localModifiersObservanceID_ = 0;
  std::vector<std::shared_ptr<MixerSource>> subsources_;
  mutable platform::UnfairLock _subsourcesLock;
  bool subsourcesChanged_ = false;
  MixingTreesVector<std::atomic<std::uint64_t>> modifierChangeFlags_;
  Mixer::OnFixtureMixed onFixtureMixed_;
  // Reused by advanceSubsources so that a steady tick allocates nothing.
  std::vector<std::shared_ptr<MixerSource>> snapshot_;
  std::vector<FadePhase> phases_;
  // The subsources as advanceSequences found them, kept for the same reason.
  std::vector<std::shared_ptr<MixerSource>> sequencesSnapshot_;
};

// Holds the user master intensity and fades the system master in and out.
class MasterIntensityManager {
 public:
  MasterIntensityManager() = default;
  ~MasterIntensityManager();
  MasterIntensityManager(const MasterIntensityManager&) = delete;
  MasterIntensityManager& operator=(const MasterIntensityManager&) = delete;

  double userMasterIntensity() const { return userMasterIntensity_; }
  void setUserMasterIntensity(double intensity);
  // Reads and clears the user master change.
  bool takeUserMasterIntensityChange();

  void setSystemMaster(bool on, bool fading, double time);
  struct Advance {
    bool changed = false;
    double opacity = 0;
  };
  Advance advance(double time);

 private:
  void endInterval();

  double userMasterIntensity_ = 1.0;
  FadeCalculator systemMasterFadeCalculator_;
  bool userMasterIntensityChanged_ = false;
  std::optional<platform::SignpostInterval> signpostInterval_;
};

class DocumentMixerSource final : public CompositeMixerSource {
 public:
  static std::shared_ptr<DocumentMixerSource> make();

  MasterIntensityManager& masterIntensityManager() { return masterIntensityManager_; }
  bool isEffectivelyContributing() const override { return true; }
  std::pair<MixerSourceChangeFlags, FadePhase> advance(const MixingSession& session, double time) override;

 private:
  DocumentMixerSource();
  MasterIntensityManager masterIntensityManager_;
};

}  // namespace tarnovel
