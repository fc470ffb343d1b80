#pragma once

// Stand-ins for the neighbours of the sequence runners that are built
// later: a preset with a real payload store and settable durations, a preset
// mixer source with a switch, an output session with real fixture specs and
// a recording Hue log. Steps and enumerators made from them.

#include "BeamLayouts/ZQBeamLayout.h"
#include "BeamLayouts/ZQBeamsConfiguration.h"
#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/PersistentFPStore.h"
#include "FixtureSpecs/DMXFixtureSpec.h"
#include "FixtureSpecs/FixtureSpec.h"
#include "app/document/DMXFixture.h"
#include "app/document/PatchingDescriptors.h"
#include "app/document/ZQPresetListNode.h"
#include "app/playback/PlaybackOutputSession.h"
#include "app/playback/ProgressControllerInterface.h"
#include "app/playback/ProgressStoreInterface.h"
#include "app/playback/SequenceStep.h"
#include "app/playback/SequenceStepMixerSource.h"
#include "app/playback/SequenceStepPreset.h"
#include "app/playback/SequenceStepsEnumerator.h"
#include "profiles/ArchivedClasses.h"
#include "profiles/ZQBasicCapabilities.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/ZQFixtureProfile.h"
#include "profiles/ZQPersonality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel::test {

class FakeStepPreset final : public ZQPresetListNode, public SequenceStepPreset {
 public:
  static std::shared_ptr<FakeStepPreset> make(std::string name, double hold, double fade,
                                              std::int64_t length = 1) {
    auto preset = ZQTreeNode::make<FakeStepPreset>();
    preset->setName(std::move(name));
    preset->hold = preset->effectiveHold = hold;
    preset->fade = preset->effectiveFade = fade;
    preset->length = length;
    preset->store = PersistentFPStore::make(/*isMutable*/ true);
    return preset;
  }

  double hold = 0, fade = 0, effectiveHold = 0, effectiveFade = 0;
  std::int64_t length = 1;
  std::shared_ptr<PersistentFPStore> store;

  double holdDuration() const override { return hold; }
  double fadeDuration() const override { return fade; }
  double effectiveHoldDuration() const override { return effectiveHold; }
  double effectiveFadeDuration() const override { return effectiveFade; }
  std::int64_t effectiveLength() const override { return length; }

  ZQPresetListNode& node() override { return *this; }
  std::shared_ptr<PersistentFPStore> fpStore() const override { return store; }
  void setContentStore(const PresetInterface&, PersistentFPStore::EffectsMap*) override {
    ADD_FAILURE() << "not used by the runners";
  }
  void performEditViaEditingPreset(const std::function<void(PersistentFPStore& store)>& edit) override {
    edit(*store);
  }
  std::shared_ptr<OutputController> controllerForOutput() const override { return nullptr; }
  std::shared_ptr<OutputController> controllerForPreview() const override { return nullptr; }
  void setControllerForPreview(std::shared_ptr<OutputController>) override {}
  std::shared_ptr<Outputable> parentOutputable() const override { return nullptr; }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<FakeStepPreset>(); }
};

class FakeStepMixerSource final : public SequenceStepMixerSource {
 public:
  bool active = false;
  bool isActive() const override { return active; }
};

// A sequence's settings as the step order reads them.
struct FakeSequence final : SequencePlaybackView {
  std::int64_t repeat = 0;
  bool freezes = false, reversed = false, autoreversing = false, random = false;
  std::int64_t steps = 0;

  std::int64_t repeatCount() const override { return repeat; }
  bool freezesAtEnd() const override { return freezes; }
  bool isReversed() const override { return reversed; }
  bool isAutoreversing() const override { return autoreversing; }
  bool isRandom() const override { return random; }
  std::int64_t numberOfSteps() const override { return steps; }
};

// One step per preset, each with a mixer source of its own.
inline std::vector<SequenceStep> makeSteps(const std::vector<std::shared_ptr<FakeStepPreset>>& presets) {
  std::vector<SequenceStep> steps;
  for (std::size_t i = 0; i < presets.size(); ++i)
    steps.push_back(SequenceStep::make(static_cast<std::int64_t>(i), presets[i],
                                       std::make_shared<FakeStepMixerSource>()));
  return steps;
}

// Presets named "0", "1", ... with the same hold and fade.
inline std::vector<std::shared_ptr<FakeStepPreset>> makePresets(std::size_t count, double hold = 2,
                                                                double fade = 1, std::int64_t length = 1) {
  std::vector<std::shared_ptr<FakeStepPreset>> presets;
  for (std::size_t i = 0; i < count; ++i)
    presets.push_back(FakeStepPreset::make(std::to_string(i), hold, fade, length));
  return presets;
}

// Options of a steps enumerator for tests: fixed seed.
struct Order {
  bool reversed = false, autoreverses = false, random = false;
  std::int64_t repeatCount = 0;
  bool freezesAtEnd = false;
  std::uint64_t seed = 7;
};

inline SequenceStepsEnumerator makeEnumerator(std::vector<SequenceStep> steps, Order order) {
  const auto count = static_cast<std::int64_t>(steps.size());
  return SequenceStepsEnumerator(
      order.repeatCount, order.freezesAtEnd, std::move(steps),
      SequenceEnumerator(count, order.reversed, order.autoreverses, order.random, order.seed));
}

// An output session with the given fixture specs and a recording Hue log.
class FakePlaybackSession final : public PlaybackOutputSession {
 public:
  struct HueLine {
    std::string message;
    double fadeDuration;
    std::vector<platform::UUID> fixtureIDs;
  };

  explicit FakePlaybackSession(std::vector<std::shared_ptr<const FixtureSpec>> specs = {})
      : specs_(std::move(specs)) {}

  const std::vector<std::shared_ptr<const FixtureSpec>>& allFixtureSpecs() const override { return specs_; }
  void writeHueActivationLog(std::string_view message, double fadeDuration,
                             const std::vector<platform::UUID>& fixtureIDs) const override {
    hueLines.push_back({std::string(message), fadeDuration, fixtureIDs});
  }

  mutable std::vector<HueLine> hueLines;

 private:
  std::vector<std::shared_ptr<const FixtureSpec>> specs_;
};

// ---- Progress

// The values a progress store holds, as a view would read them.
class FakeProgressStore final : public ProgressStoreInterface {
 public:
  struct Values {
    double progress = 0;
    double hold = std::nan("");
    double fade = std::nan("");
  };

  void setProgress(double progress, const platform::UUID& object) override {
    objects[object].progress = progress;
  }
  void setElapsedHoldDuration(double seconds, const platform::UUID& object) override {
    objects[object].hold = seconds;
  }
  void setElapsedFadeDuration(double seconds, const platform::UUID& object) override {
    objects[object].fade = seconds;
  }
  void setOverallProgress(double progress) override { overallProgress = progress; }
  void setOverallElapsedDuration(double seconds) override { overallElapsedDuration = seconds; }
  void reset() override {
    overallProgress = overallElapsedDuration = 0;
    objects.clear();
    ++resets;
  }

  // The values of a step's preset (progress 0 when never written).
  Values of(const SequenceStep& step) const {
    const auto found = objects.find(*step.preset->node().uuid());
    return found == objects.end() ? Values{} : found->second;
  }

  std::map<platform::UUID, Values> objects;
  double overallProgress = 0;
  double overallElapsedDuration = 0;
  int resets = 0;
};

// A frame clock that the test runs by hand.
class FakeProgressController final : public ProgressControllerInterface {
 public:
  std::uint64_t addClient(FrameCallback callback) override {
    clients[++lastClientID] = std::move(callback);
    return lastClientID;
  }
  void removeClient(std::uint64_t clientID) override { clients.erase(clientID); }

  // One frame to every client registered when it begins.
  void frame(WallClockTime t) {
    const auto snapshot = clients;
    for (const auto& [id, callback] : snapshot) callback(t);
  }

  std::map<std::uint64_t, FrameCallback> clients;
  std::uint64_t lastClientID = 0;
};

// ---- Fixtures

// The built-in moving head (one pan/tilt beam group).
inline std::shared_ptr<const ZQFixtureProfile> movingHeadProfile() {
  static const auto profile = [] {
    registerProfilesArchivedClasses();
    auto read = ZQReadBuiltInFixtureProfile(BuiltInFixtureProfiles::kMovingHead);
    EXPECT_TRUE(read.has_value());
    return std::shared_ptr<const ZQFixtureProfile>(read.value_or(nullptr));
  }();
  return profile;
}

// A bar of two heads, each with its own pan and tilt: two pan/tilt beam groups.
inline std::shared_ptr<const ZQFixtureProfile> twinHeadProfile() {
  static const auto profile = [] {
    auto mutableProfile = ZQMutableFixtureProfile::profile();
    mutableProfile->setUUID(platform::UUID::random());
    mutableProfile->setManufacturer("Test");
    mutableProfile->setName("Twin Head");
    mutableProfile->setType(ZQFixtureType::movingHead);
    mutableProfile->setBeamsConfiguration(std::make_shared<ZQBeamsConfiguration>(
        *ZQBeamLayout::stripBeamLayoutWithLength(2, ZQBeamShape::round)));
    mutableProfile->setPanRange(540);
    mutableProfile->setTiltRange(270);
    auto mode = ZQMutablePersonality::personality();
    mode->setCustomName("Two heads");
    for (std::uint64_t head = 0; head < 2; ++head) {
      auto pan = ZQPanCapability::capabilityWithChannel(2 * head, true);
      pan->setBeamIndexes(platform::IndexSet{head});
      mode->addCapability(pan);
      auto tilt = ZQTiltCapability::capabilityWithChannel(2 * head + 1, true);
      tilt->setBeamIndexes(platform::IndexSet{head});
      mode->addCapability(tilt);
    }
    mode->setFootprintFromCapabilities();
    mutableProfile->setPersonalities({mode});
    return ZQFixtureProfile::initWithFixtureProfile(mutableProfile);
  }();
  return profile;
}

// Fixtures of the given profiles as a patch makes them (each in the
// profile's first mode), and the specs the output session builds for them
// (kept here: the fixtures hold them weakly).
struct PatchedFixtures {
  std::vector<std::shared_ptr<DMXFixture>> fixtures;
  std::vector<std::shared_ptr<const FixtureSpec>> specs;

  platform::UUID fixtureID(std::size_t index) const { return fixtures.at(index)->uuid(); }

  static PatchedFixtures make(const std::vector<std::shared_ptr<const ZQFixtureProfile>>& profiles) {
    PatchedFixtures patched;
    std::uint64_t address = 0;
    for (const auto& profile : profiles) {
      DMXFixturePatchingDescriptor descriptor;
      descriptor.fixtureProfile = profile;
      descriptor.shortName = profile->name() + " " + std::to_string(patched.fixtures.size() + 1);
      descriptor.address = address;
      descriptor.isNewFixture = true;
      address += 32;
      auto fixture = DMXFixture::initWithPatchingDescriptor(descriptor);
      fixture->setProfile(profile);
      fixture->setPersonality(profile->personalityAtIndex(0));
      auto spec = DMXFixtureSpec::make(fixture, static_cast<std::int64_t>(patched.specs.size()), 1);
      fixture->setSpec(spec);
      patched.fixtures.push_back(std::move(fixture));
      patched.specs.push_back(std::move(spec));
    }
    return patched;
  }
};

// Defines pan/tilt for the fixture in the preset, at one segment.
inline void setPanTilt(FakeStepPreset& preset, const platform::UUID& fixtureID, double pan, double tilt,
                       std::uint16_t segment = 0) {
  if (!preset.store->container(fixtureID)) {
    auto ids = PersistentFPStore::FixtureIDs{fixtureID};
    for (const auto& [id, container] : preset.store->allContainers()) ids.insert(id);
    preset.store->matchFixtures(ids);
  }
  auto container = preset.store->container(fixtureID);
  container->setDefined(true, Feature::panTilt);
  container->node(FPCNodeSelector::segment(segment)).setPanTiltPayload(PanTiltPayload{pan, tilt});
}

}  // namespace tarnovel::test
