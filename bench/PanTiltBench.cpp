// The pan/tilt angles of a smoothed sequence, as the pan/tilt mixer asks for
// them: every fixture in every mixed frame. One iteration answers 64 moving
// heads at one frame time along an 8-step loop (a hash lookup, an index and
// one Catmull-Rom evaluation each).

#include "FPStorage/PersistentFPContainer.h"
#include "FPStorage/PersistentFPStore.h"
#include "FixtureSpecs/DMXFixtureSpec.h"
#include "app/document/DMXFixture.h"
#include "app/document/PatchingDescriptors.h"
#include "app/document/ZQPresetListNode.h"
#include "app/playback/BeatClock.h"
#include "app/playback/PanTiltCalculator.h"
#include "app/playback/PlaybackOutputSession.h"
#include "app/playback/SequenceStepMixerSource.h"
#include "app/playback/SequenceStepPreset.h"
#include "platform/dispatch/Scheduler.h"
#include "platform/notify/NotificationCenter.h"
#include "profiles/ZQBuiltInFixtureProfiles.h"
#include "profiles/tools/BuiltInFixtureProfileDefinitions.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string_view>
#include <vector>

namespace tarnovel {
namespace {

constexpr std::size_t kFixtures = 64;
constexpr std::size_t kSteps = 8;

class BenchPreset final : public ZQPresetListNode, public SequenceStepPreset {
 public:
  std::shared_ptr<PersistentFPStore> store = PersistentFPStore::make(true);
  double holdDuration() const override { return 2; }
  double fadeDuration() const override { return 1; }
  double effectiveHoldDuration() const override { return 2; }
  double effectiveFadeDuration() const override { return 1; }
  std::int64_t effectiveLength() const override { return 1; }
  ZQPresetListNode& node() override { return *this; }
  std::shared_ptr<PersistentFPStore> fpStore() const override { return store; }
  void setContentStore(const PresetInterface&, PersistentFPStore::EffectsMap*) override {}
  void performEditViaEditingPreset(const std::function<void(PersistentFPStore&)>& edit) override {
    edit(*store);
  }
  std::shared_ptr<OutputController> controllerForOutput() const override { return nullptr; }
  std::shared_ptr<OutputController> controllerForPreview() const override { return nullptr; }
  void setControllerForPreview(std::shared_ptr<OutputController>) override {}
  std::shared_ptr<Outputable> parentOutputable() const override { return nullptr; }

 protected:
  std::shared_ptr<ZQTreeNode> makeSameKind() const override { return std::make_shared<BenchPreset>(); }
};

class BenchMixerSource final : public SequenceStepMixerSource {
 public:
  bool isActive() const override { return false; }
};

class BenchSession final : public PlaybackOutputSession {
 public:
  std::vector<std::shared_ptr<const FixtureSpec>> specs;
  const std::vector<std::shared_ptr<const FixtureSpec>>& allFixtureSpecs() const override { return specs; }
  void writeHueActivationLog(std::string_view, double, const std::vector<platform::UUID>&) const override {}
};

std::shared_ptr<const ZQFixtureProfile> movingHead() {
  for (const auto& definition : builtInFixtureProfileDefinitions())
    if (definition.fileName == BuiltInFixtureProfiles::kMovingHead) return definition.make();
  return nullptr;
}

void BM_PanTiltAnglesOfAFrame(benchmark::State& state) {
  platform::VirtualScheduler time;
  platform::NotificationCenter center;
  auto clock = BeatClock::make(time, center);
  auto session = std::make_shared<BenchSession>();
  std::vector<std::shared_ptr<DMXFixture>> fixtures;
  const auto profile = movingHead();
  for (std::size_t i = 0; i < kFixtures; ++i) {
    DMXFixturePatchingDescriptor descriptor;
    descriptor.fixtureProfile = profile;
    descriptor.address = 16 * i;
    auto fixture = DMXFixture::initWithPatchingDescriptor(descriptor);
    fixture->setProfile(profile);
    fixture->setPersonality(profile->personalityAtIndex(0));
    auto spec = DMXFixtureSpec::make(fixture, static_cast<std::int64_t>(i), 1);
    fixture->setSpec(spec);
    session->specs.push_back(spec);
    fixtures.push_back(std::move(fixture));
  }
  std::vector<SequenceStep> steps;
  PersistentFPStore::FixtureIDs ids;
  for (const auto& fixture : fixtures) ids.insert(fixture->uuid());
  for (std::size_t s = 0; s < kSteps; ++s) {
    auto preset = ZQTreeNode::make<BenchPreset>();
    preset->store->matchFixtures(ids);
    for (const auto& fixture : fixtures) {
      auto container = preset->store->container(fixture->uuid());
      container->setDefined(true, Feature::panTilt);
      container->node(FPCNodeSelector::segment(0))
          .setPanTiltPayload(PanTiltPayload{0.3 * static_cast<double>(s), 1 + 0.1 * static_cast<double>(s)});
    }
    steps.push_back(
        SequenceStep::make(static_cast<std::int64_t>(s), preset, std::make_shared<BenchMixerSource>()));
  }
  ServiceSlot<PlaybackOutputSession>::install(session);
  PanTiltCalculator calculator(time.makeSerialQueue(platform::queueLabel(".mixing")), clock, false);
  const WallClockTime start(time.wallNow());
  calculator.start(
      SequenceClockTiming{1}, false,
      SequenceStepsEnumerator(0, false, steps, SequenceEnumerator(kSteps, false, false, false, 1)), start);

  double frame = 0;
  for (auto _ : state) {
    const WallClockTime t = start + frame / 40.0;
    for (const auto& fixture : fixtures)
      benchmark::DoNotOptimize(calculator.calcPanTiltAngles(fixture->uuid(), 0, t));
    frame += 1;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kFixtures));
  ServiceSlot<PlaybackOutputSession>::install(nullptr);
  clock.reset();
  time.runUntilIdle();
}
BENCHMARK(BM_PanTiltAnglesOfAFrame);

}  // namespace
}  // namespace tarnovel
