#pragma once

// What the mixing engine's tests build trees from: a mixing session over
// real fixture specs (built-in profiles patched as a patch would), and a
// leaf mixer source whose payloads the test writes directly.
//
//   auto patched = test::PatchedFixtures::make({rgbPar(), rgbPar()});
//   test::TestMixingSession session(patched.specs);
//   auto look = test::PayloadMixerSource::make({50, 0}, session);
//   look->setIntensity(0, 0.8);

#include "FPStorage/MixingSessionStore.h"
#include "app/engine/CompositeMixerSource.h"
#include "app/engine/MixerSource.h"
#include "app/engine/MixingSession.h"
#include "app/playback/tests/support/PlaybackTestSupport.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tarnovel::test {

std::shared_ptr<const ZQFixtureProfile> builtInEngineProfile(std::string_view fileName);

class TestMixingSession final : public MixingSession {
 public:
  explicit TestMixingSession(std::vector<std::shared_ptr<const FixtureSpec>> specs)
      : specs_(std::move(specs)) {}
  const std::vector<std::shared_ptr<const FixtureSpec>>& allFixtureSpecs() const override { return specs_; }
  std::uint64_t sessionID() const override { return 1; }
  bool isHTP(std::int64_t fixtureIndex, std::uint8_t featureIndex) const override {
    // As cheap as the real map's lookup when nothing is HTP, so that the
    // benchmark measures the mix rather than this set.
    return !htp.empty() && htp.contains({fixtureIndex, featureIndex});
  }
  // One tree with every fixture.
  MixingTree tree(std::int64_t id = 1) const { return {id, specs_}; }

  std::set<std::pair<std::int64_t, std::uint8_t>> htp;

 private:
  std::vector<std::shared_ptr<const FixtureSpec>> specs_;
};

// A leaf whose payloads the test writes; every write marks the feature dirty.
class PayloadMixerSource final : public MixerSource {
 public:
  static std::shared_ptr<PayloadMixerSource> make(Priority priority, const MixingSession& session);

  IntermediateFPContainer& container(std::int64_t fixtureIndex) {
    return store_.containerAtIndex(fixtureIndex);
  }
  // Defines the feature and marks it dirty after `write` ran on the container.
  template <class Write>
  void edit(std::int64_t fixtureIndex, std::uint8_t featureIndex, Write&& write) {
    auto& target = container(fixtureIndex);
    write(target);
    FeatureMask defined = target.definedFeatures();
    insertBit(defined, featureIndex);
    target.setDefinedFeatures(defined);
    dirtyFeaturesTracker().markAsDirty(featureIndex, fixtureIndex);
  }
  void setIntensity(std::int64_t fixtureIndex, double intensity, bool relative = false);
  void setColor(std::int64_t fixtureIndex, ComponentColor color);
  void setPanTilt(std::int64_t fixtureIndex, double pan, double tilt);

  MixerInput mixerInput(const FixtureSpec& spec, const MixerContext& context) override;

  FeatureMask relativeFeatures = 0;

 private:
  PayloadMixerSource(Priority priority, const MixingSession& session);
  IntermediateFPStore store_;
};

// Activates the source under `parent` with an immediate or timed fade.
void switchOn(MixerSource& source, double time, double duration = 0);
void switchOff(MixerSource& source, double time, double duration = 0);

// The intensity (segment 0) or colour of a mixed output.
double mixedIntensity(CompositeMixerSource& composite, std::int64_t fixtureIndex, std::uint16_t segment = 0);
ComponentColor mixedColor(CompositeMixerSource& composite, std::int64_t fixtureIndex,
                          std::uint16_t segment = 0);

}  // namespace tarnovel::test
