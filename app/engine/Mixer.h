#pragma once

// The mixing of one composite mixer source: for one mixing tree at a time it
// asks each contributing subsource (highest priority first) for an input per
// fixture, mixes the dirty features with the per-feature mixers and writes
// the results into the composite's output store, one output per fixture.
// Passes are incremental: only features that changed since the tree's last
// pass (or that a change of sources, master intensity or a running pan/tilt
// movement makes stale) are recomputed.
//
//   Mixer mixer(MixingMode::layered, /*considersMergeMode=*/false, localModifiers);
//   mixer.setContributingSources(sorted);
//   mixer.mix(session, tree, modifierDirty, outputs, onFixtureMixed, time);
//
// Threads: the mixing queue only. A pass allocates nothing once the inputs
// buffer has grown to the number of contributing sources.

#include "FPStorage/MixingSessionStore.h"
#include "TarnovelBase/Feature.h"
#include "TarnovelBase/SharedEnumerations.h"
#include "app/engine/MixerInput.h"
#include "app/engine/MixingSession.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel {

class MixerSource;
class MixerSourceLocalModifiers;
class PanTiltCalculator;
struct MixerContext;

struct MixerOutput {
  std::shared_ptr<IntermediateFPContainer> container;
  FeatureOpacitiesStore featureOpacities;
  FeatureMask relativeFeatures = 0;
};

// One output per fixture spec of a session, by the spec's index.
class MixerOutputStore {
 public:
  explicit MixerOutputStore(const MixingSession& session);
  MixerOutputStore(const MixerOutputStore&) = delete;
  MixerOutputStore& operator=(const MixerOutputStore&) = delete;

  std::size_t count() const { return outputs_.size(); }
  // An index outside the store stops the program ("Invalid fixture index <i>!").
  MixerOutput& output(std::int64_t fixtureIndex) {
    if (fixtureIndex < 0 || static_cast<std::size_t>(fixtureIndex) >= outputs_.size()) [[unlikely]]
      invalidIndex(fixtureIndex);
    return outputs_[static_cast<std::size_t>(fixtureIndex)];
  }

 private:
  [[noreturn]] static void invalidIndex(std::int64_t fixtureIndex);

  IntermediateFPStore store_;
  std::vector<MixerOutput> outputs_;
};

// A feature's default payload at the container's fixture level; nothing for
// an index the spec has no feature spec for.
void writeDefaultPayload(const FixtureSpec& spec, std::uint8_t featureIndex,
                         IntermediateFPContainer& container);

// Mixes one feature of one fixture from the inputs into the output (the
// per-feature mixers); lamp, command and indexes without a mixer give noValue.
BlendStatus mixFeature(const FixtureSpec& spec, std::uint8_t featureIndex, MixerInputs inputs,
                       MixerOutput& output, const MixerContext& context);
// Whether a custom feature (index 24 and above) is blended.
bool isBlendedCustomFeature(const FixtureSpec& spec, std::uint8_t featureIndex);
// Whether the feature is blended rather than switched: intensity, colour,
// pan/tilt, focus, zoom, iris, fog and the custom features that mix.
inline bool isBlendedFeature(const FixtureSpec& spec, std::uint8_t featureIndex) {
  constexpr FeatureMask kBlendedStandardFeatures =
      (FeatureMask{1} << 2) | (FeatureMask{1} << 3) | (FeatureMask{1} << 7) | (FeatureMask{1} << 15) |
      (FeatureMask{1} << 16) | (FeatureMask{1} << 17) | (FeatureMask{1} << 19);
  if (featureIndex < firstCustomFeatureSlot) return containsBit(kBlendedStandardFeatures, featureIndex);
  return isBlendedCustomFeature(spec, featureIndex);
}

class Mixer {
 public:
  enum ChangeFlag : std::uint64_t { sourcesChanged = 2, userMasterIntensityChanged = 4 };
  using OnFixtureMixed = std::function<void(std::int64_t fixtureIndex, FeatureMask features)>;

  Mixer(MixingMode mixingMode, bool considersMergeMode, MixerSourceLocalModifiers* localModifiers);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  MixingMode mixingMode() const { return mixingMode_; }
  bool considersMergeMode() const { return considersMergeMode_; }

  const std::vector<std::shared_ptr<MixerSource>>& contributingSources() const {
    return contributingSources_;
  }
  // A list that differs (by identity) makes every tree recompute what is defined.
  void setContributingSources(std::vector<std::shared_ptr<MixerSource>> sources);

  double userMasterIntensity() const { return userMasterIntensity_; }
  // The caller adds userMasterIntensityChanged to every tree.
  void setUserMasterIntensity(double intensity) { userMasterIntensity_ = intensity; }
  void addChangeFlagToAllTrees(ChangeFlag flag);

  const std::shared_ptr<PanTiltCalculator>& panTiltCalculator() const { return panTiltCalculator_; }
  void setPanTiltCalculator(std::shared_ptr<PanTiltCalculator> calculator) {
    panTiltCalculator_ = std::move(calculator);
  }

  std::function<std::string()> descriptionCallback;

  void mix(const MixingSession& session, const MixingTree& tree, FeatureMask modifierDirtyFeatures,
           MixerOutputStore& outputs, const OnFixtureMixed& onFixtureMixed, double time);

 private:
  void transfer(FeatureMask features, const MixerInput& input, MixerOutput& output, const FixtureSpec& spec);

  MixingMode mixingMode_;
  bool considersMergeMode_;
  MixerSourceLocalModifiers* localModifiers_;
  std::shared_ptr<PanTiltCalculator> panTiltCalculator_;
  std::vector<std::shared_ptr<MixerSource>> contributingSources_;
  double userMasterIntensity_ = 1.0;
  MixingTreesVector<std::uint64_t> changeFlags_;
  // Reused from pass to pass so that mixing a fixture allocates nothing.
  std::vector<MixerInput> inputs_;
};

}  // namespace tarnovel
